#include "platform/sdl/sound_player.h"

#include <algorithm>

#include "platform/render/music_synth.h"
#include "platform/render/sound_synth.h"
#include "platform/sdl/sound_library_messages.h"

namespace kb::sdl {

namespace {
// Clips held back during a pause beyond this many are dropped, oldest first: a long pause (sound off)
// must not end in a burst of every clip asked for meanwhile.
constexpr std::size_t kMaxHeld = 6;
// The music loop has a channel of its own, kept out of the one-shot clips' way; it plays quieter than they
// do.
constexpr int kMusicChannel = 0;
constexpr float kMusicVolume = 0.35f;
constexpr int kChannels = 24;
}  // namespace

SoundPlayer::SoundPlayer() {
    quiet_sound_library_messages();
    owns_audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    open_ = owns_audio_ && open_device();
    if (!open_) {
        // No sound card: SDL's dummy driver takes the sound in silence, so everything runs as usual. The
        // player is told once, in one line.
        SDL_Log("kabloom: no sound device could be opened (%s); playing without sound",
                owns_audio_ ? Mix_GetError() : SDL_GetError());
        if (owns_audio_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Overrides SDL_AUDIODRIVER too, which may name the driver that just failed.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        owns_audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        open_ = owns_audio_ && open_device();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (open_) {
        const char* d = SDL_GetCurrentAudioDriver();
        driver_ = d ? d : "";
    }
}

SoundPlayer::~SoundPlayer() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto* clips : {&clips_, &loops_}) {
            for (auto& [name, clip] : *clips) {
                if (clip.chunk)
                    Mix_FreeChunk(clip.chunk);
            }
        }
        Mix_CloseAudio();
    }
    if (owns_audio_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::open_device() {
    // Every clip and loop is made in mono, so the mixer mixes in mono where the device allows it (SDL
    // spreads the mix over the device's channels): clips take half the memory and need no converting.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0)
        return false;
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);  // channel 0, the music's: one-shot clips never take it
    return true;
}

Mix_Chunk* SoundPlayer::chunk(const std::string& name) {
    auto [it, inserted] = clips_.try_emplace(name);
    Clip& clip = it->second;
    if (!inserted)
        return clip.chunk;
    return make_chunk(render::synthesize_sound(name, frequency_), clip);
}

Mix_Chunk* SoundPlayer::make_chunk(const std::vector<std::int16_t>& mono, Clip& clip) {
    if (mono.empty())
        return nullptr;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, 1, frequency_, format_, static_cast<Uint8>(channels_), frequency_);
    if (!stream)
        return nullptr;
    // Converted a piece at a time straight into the clip, so no buffer of the whole clip is made beside
    // it (a music loop is a few megabytes once converted).
    const std::size_t out_frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format_) / 8) *
                                  static_cast<std::size_t>(std::max(1, channels_));
    clip.bytes.clear();
    clip.bytes.reserve(mono.size() * out_frame);
    constexpr std::size_t kPiece = 16384;  // samples
    bool ok = true;
    auto drain = [&] {
        const int ready = SDL_AudioStreamAvailable(stream);
        if (ready <= 0)
            return;
        const std::size_t at = clip.bytes.size();
        clip.bytes.resize(at + static_cast<std::size_t>(ready));
        const int got = SDL_AudioStreamGet(stream, clip.bytes.data() + at, ready);
        clip.bytes.resize(at + static_cast<std::size_t>(std::max(got, 0)));
    };
    for (std::size_t i = 0; ok && i < mono.size(); i += kPiece) {
        const std::size_t n = std::min(kPiece, mono.size() - i);
        ok = SDL_AudioStreamPut(stream, mono.data() + i, static_cast<int>(n * sizeof(std::int16_t))) == 0;
        drain();
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    drain();
    SDL_FreeAudioStream(stream);
    if (!ok || clip.bytes.empty())
        return nullptr;
    clip.chunk = Mix_QuickLoad_RAW(clip.bytes.data(), static_cast<Uint32>(clip.bytes.size()));
    return clip.chunk;
}

void SoundPlayer::play(const Audio::Request& request) {
    started_.push_back(request.name);
    if (!open_)
        return;
    Mix_Chunk* c = chunk(request.name);
    if (!c) {
        SDL_Log("kabloom: unknown sound %s", request.name.c_str());
        return;
    }
    int channel = Mix_PlayChannel(-1, c, 0);
    if (channel >= 0)
        Mix_Volume(channel,
                   static_cast<int>(std::clamp(request.volume, 0.0f, 1.0f) * volume_ * MIX_MAX_VOLUME));
}

void SoundPlayer::follow_music(const std::string& name) {
    if (name == music_)
        return;
    music_ = name;
    if (!open_)
        return;
    Mix_HaltChannel(kMusicChannel);
    // Only the loop playing is kept (a loop is a few megabytes): one heard again is made again.
    for (auto& [loop_name, clip] : loops_) {
        if (clip.chunk)
            Mix_FreeChunk(clip.chunk);
    }
    loops_.clear();
    if (name.empty())
        return;
    auto [it, inserted] = loops_.try_emplace(name);
    Mix_Chunk* loop =
        inserted ? make_chunk(render::synthesize_music(name, frequency_), it->second) : it->second.chunk;
    if (!loop) {
        SDL_Log("kabloom: unknown music %s", name.c_str());
        return;
    }
    Mix_Volume(kMusicChannel, music_volume());
    Mix_PlayChannel(kMusicChannel, loop, -1);
    // A loop started during the pause waits for the resume like the rest.
    if (paused_)
        Mix_Pause(kMusicChannel);
}

int SoundPlayer::music_volume() const {
    return static_cast<int>(kMusicVolume * volume_ * MIX_MAX_VOLUME);
}

bool SoundPlayer::music_audible() const {
    return open_ && Mix_Playing(kMusicChannel) != 0 && Mix_Paused(kMusicChannel) == 0;
}

void SoundPlayer::update(Audio& audio) {
    if (audio.volume() != volume_) {
        volume_ = audio.volume();
        if (open_)
            Mix_Volume(kMusicChannel, music_volume());
    }
    const bool paused = audio.silenced();
    if (paused != paused_) {
        paused_ = paused;
        if (open_) {
            // Mix_Pause only stops what is playing now; new clips are held back below.
            if (paused) {
                Mix_Pause(-1);
                Mix_PauseMusic();
            } else {
                Mix_Resume(-1);
                Mix_ResumeMusic();
            }
        }
        if (!paused) {
            for (const Audio::Request& r : std::exchange(held_, {}))
                play(r);
        }
    }
    follow_music(audio.music());
    for (Audio::Request& r : audio.take_requests()) {
        if (!paused_) {
            play(r);
            continue;
        }
        // A window out of focus drops what it would have played: the player was not there to hear it.
        if (!r.hold_while_paused || !audio.focused())
            continue;
        std::erase_if(held_, [&](const Audio::Request& h) { return h.name == r.name; });
        held_.push_back(std::move(r));
        if (held_.size() > kMaxHeld)
            held_.erase(held_.begin());
    }
}

}  // namespace kb::sdl
