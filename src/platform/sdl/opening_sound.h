#pragma once

#include <future>
#include <memory>
#include <vector>

#include "platform/core/audio.h"
#include "platform/sdl/sound_player.h"

namespace kb::sdl {

/// The sound player, opened on a thread of its own: without a sound card SDL tries every driver before
/// the silent one, a tenth of a second the first frames need not wait for. Until it is open, game clips
/// asked for are held (the latest few) and interface clips, heard now or never, are dropped.
class OpeningSound {
  public:
    /// Starts opening the sound device; call after SDL's video is up.
    OpeningSound();
    /// Waits for the opening to end, then closes the player.
    ~OpeningSound();
    OpeningSound(const OpeningSound&) = delete;
    OpeningSound& operator=(const OpeningSound&) = delete;

    /// Once per frame, in place of `SoundPlayer::update`.
    void update(Audio& audio);
    /// The player once it is open, null before.
    SoundPlayer* player() { return player_.get(); }

  private:
    std::future<std::unique_ptr<SoundPlayer>> opening_;
    std::unique_ptr<SoundPlayer> player_;
    std::vector<Audio::Request> early_;
};

}  // namespace kb::sdl
