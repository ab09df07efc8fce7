#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kb {

/// Sound requests as data: game code asks for clips and music by resource name, the front end plays them.
class Audio {
  public:
    /// Clips kept for the front end at most: far more than a frame asks for, so only a front end that never
    /// takes them (the headless driver) reaches it; past it the oldest request goes.
    static constexpr std::size_t kMaxPendingRequests = 256;

    /// Asks for the one-shot clip `name` (a registered sound) at the given volume (0 to 1).
    void play(std::string name, float volume = 1.0f) { queue({std::move(name), volume, true}); }
    /// Asks for a clip of the interface (a button click): heard now or never, so one asked for while the
    /// pause is on is dropped rather than held back for the resume.
    void play_ui(std::string name, float volume = 1.0f) { queue({std::move(name), volume, false}); }

    /// The global pause: while true nothing is heard (music included) and clips asked for are held back.
    bool paused() const { return paused_; }
    void set_paused(bool paused) { paused_ = paused; }

    /// False while the window is out of focus: nothing is heard and clips asked for are dropped. It is kept
    /// apart from the pause, so the game's own sound setting stands again when the focus returns.
    bool focused() const { return focused_; }
    void set_focused(bool focused) { focused_ = focused; }
    /// True while nothing may be heard: the pause, or the window out of focus.
    bool silenced() const { return paused_ || !focused_; }

    /// The player's master volume over music and clips, from 0 (silent) to 1 (as made).
    float volume() const { return volume_; }
    void set_volume(float volume) { volume_ = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume); }

    /// The music loop that should be playing ("Music/menu"), empty for none. Setting the name already
    /// playing lets it go on; the global pause silences it with everything else.
    const std::string& music() const { return music_; }
    void set_music(std::string name) { music_ = std::move(name); }

    struct Request {
        std::string name;
        float volume = 1.0f;
        bool hold_while_paused = true;  ///< false for interface clips (`play_ui`)
    };
    /// Clips asked for since the last call; the front end plays them (or holds them back while paused).
    std::vector<Request> take_requests() { return std::exchange(requests_, {}); }
    /// Clips asked for and not yet taken, for tests.
    const std::vector<Request>& pending() const { return requests_; }

  private:
    void queue(Request request) {
        if (requests_.size() >= kMaxPendingRequests)
            requests_.erase(requests_.begin());
        requests_.push_back(std::move(request));
    }

    std::vector<Request> requests_;
    std::string music_;
    bool paused_ = false;
    bool focused_ = true;
    float volume_ = 1.0f;
};

}  // namespace kb
