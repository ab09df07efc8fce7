#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kb {

/// Sound requests as data: game code asks for clips by resource name, the front end plays them.
class Audio {
  public:
    /// Asks for the one-shot clip `name` (a registered sound) at the given volume (0 to 1).
    void play(std::string name, float volume = 1.0f) { requests_.push_back({std::move(name), volume}); }

    /// The global pause: while true nothing is heard and clips asked for are held back.
    bool paused() const { return paused_; }
    void set_paused(bool paused) { paused_ = paused; }

    struct Request {
        std::string name;
        float volume = 1.0f;
    };
    /// Clips asked for since the last call; the front end plays them (or drops them while paused).
    std::vector<Request> take_requests() { return std::exchange(requests_, {}); }
    /// Every clip ever asked for, for tests.
    const std::vector<Request>& pending() const { return requests_; }

  private:
    std::vector<Request> requests_;
    bool paused_ = false;
};

}  // namespace kb
