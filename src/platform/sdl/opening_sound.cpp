/*
 * Builds the SoundPlayer on its own thread while update() runs on the caller's; the finished
 * player is handed over through the future, and early_ holds the waiting clips until then.
 */
#include "platform/sdl/opening_sound.h"

#include <chrono>
#include <utility>

#include <SDL.h>

namespace kb::sdl {

OpeningSound::OpeningSound()
    : opening_(std::async(std::launch::async, [] {
          auto player = std::make_unique<SoundPlayer>();
          // SDL keeps per-thread data (its error text) for a thread it did not start until told.
          SDL_TLSCleanup();
          return player;
      })) {}

OpeningSound::~OpeningSound() {
    if (opening_.valid())
        opening_.wait();
}

void OpeningSound::update(Audio& audio) {
    // player_ is tested first because get() empties the future, and waiting on an empty one is
    // undefined. The held clips go back to audio before this frame's player_->update().
    if (!player_ && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        player_ = opening_.get();
        for (const Audio::Request& r : std::exchange(early_, {}))
            audio.play(r.name, r.volume);
    }
    if (player_) {
        player_->update(audio);
        return;
    }
    for (Audio::Request& r : audio.take_requests()) {
        if (r.hold_while_paused)
            early_.push_back(std::move(r));
    }
    constexpr std::size_t kMaxEarly = 6;
    if (early_.size() > kMaxEarly)
        early_.erase(early_.begin(), early_.end() - kMaxEarly);
}

}  // namespace kb::sdl
