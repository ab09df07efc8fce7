#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/core/audio.h"

namespace kb::sdl {

/// Plays the engine's sound requests through SDL2_mixer. Without a sound device it opens SDL's dummy
/// audio driver instead, and if even that fails it stays silent: never a failure for the game.
class SoundPlayer {
  public:
    SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;
    ~SoundPlayer();

    /// Once per frame: follows the master volume and the global pause (or the window out of focus), then the
    /// music asked for (a new name starts that loop, the same name lets it go on, empty stops it), then plays
    /// the clips asked for since the last call. Clips asked for during the pause are held back (the latest
    /// few, each once) and start on resume, as a paused listener would have them; interface clips asked for
    /// during the pause are dropped.
    void update(Audio& audio);

    /// The music loop playing now (paused with everything else during the pause), empty for none.
    const std::string& music() const { return music_; }
    /// True while a music loop is being heard: one plays and the pause is off.
    bool music_audible() const;

    /// The audio driver in use ("pulseaudio", "dummy", ...), empty when silent.
    const std::string& driver() const { return driver_; }
    bool silent() const { return !open_; }
    /// Clips started so far, and clips held back now, by name (for tests).
    const std::vector<std::string>& started() const { return started_; }
    const std::vector<Audio::Request>& held_back() const { return held_; }

  private:
    bool open_device();
    Mix_Chunk* chunk(const std::string& name);
    /// Converts mono samples at the device's rate into a playable clip kept in `clip`; null on failure.
    struct Clip;
    Mix_Chunk* make_chunk(const std::vector<std::int16_t>& mono, Clip& clip);
    void play(const Audio::Request& request);
    void follow_music(const std::string& name);
    /// The music channel's mixer volume at the master volume.
    int music_volume() const;

    bool open_ = false;
    bool owns_audio_ = false;
    bool paused_ = false;
    float volume_ = 1.0f;
    std::string driver_;
    int frequency_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 1;
    struct Clip {
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    std::map<std::string, Clip> clips_;
    std::map<std::string, Clip> loops_;
    std::string music_;
    std::vector<Audio::Request> held_;
    std::vector<std::string> started_;
};

}  // namespace kb::sdl
