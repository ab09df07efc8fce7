#include "platform/sdl/sound_player.h"

#include <algorithm>
#include <cstring>

#include "platform/render/sound_synth.h"

namespace kb::sdl {

namespace {
// Clips held back during a pause beyond this many are dropped, oldest first: a long pause (sound off)
// must not end in a burst of every clip asked for meanwhile.
constexpr std::size_t kMaxHeld = 6;
}  // namespace

SoundPlayer::SoundPlayer() {
    owns_audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    open_ = owns_audio_ && open_device();
    if (!open_) {
        // No sound card: SDL's dummy driver takes the sound in silence, so everything runs as usual.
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
    } else {
        SDL_Log("kabloom: no audio, running silent: %s", Mix_GetError());
    }
}

SoundPlayer::~SoundPlayer() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips_) {
            if (clip.chunk)
                Mix_FreeChunk(clip.chunk);
        }
        Mix_CloseAudio();
    }
    if (owns_audio_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::open_device() {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
        return false;
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(24);
    return true;
}

Mix_Chunk* SoundPlayer::chunk(const std::string& name) {
    auto [it, inserted] = clips_.try_emplace(name);
    Clip& clip = it->second;
    if (!inserted)
        return clip.chunk;
    std::vector<std::int16_t> mono = render::synthesize_sound(name, frequency_);
    if (mono.empty())
        return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, frequency_, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0)
        return nullptr;
    const int in_bytes = static_cast<int>(mono.size() * sizeof(std::int16_t));
    clip.bytes.resize(static_cast<std::size_t>(in_bytes) *
                      static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(clip.bytes.data(), mono.data(), static_cast<std::size_t>(in_bytes));
    cvt.buf = clip.bytes.data();
    cvt.len = in_bytes;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        return nullptr;
    const Uint32 out_len = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : in_bytes);
    clip.chunk = Mix_QuickLoad_RAW(clip.bytes.data(), out_len);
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
        Mix_Volume(channel, static_cast<int>(std::clamp(request.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SoundPlayer::update(Audio& audio) {
    const bool paused = audio.paused();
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
    for (Audio::Request& r : audio.take_requests()) {
        if (!paused_) {
            play(r);
            continue;
        }
        std::erase_if(held_, [&](const Audio::Request& h) { return h.name == r.name; });
        held_.push_back(std::move(r));
        if (held_.size() > kMaxHeld)
            held_.erase(held_.begin());
    }
}

}  // namespace kb::sdl
