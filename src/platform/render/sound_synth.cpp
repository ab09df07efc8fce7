/*
 * Builds a clip sample by sample from the shape and length found in the asset registry. One loop
 * picks a formula by shape, adds short fades and fills a float buffer, which a second loop turns
 * into 16-bit samples. The oscillator phases, the noise and its filter carry over from one sample
 * to the next, so samples must be made in order; they start afresh in each call, which keeps clips
 * independent.
 */
#include "platform/render/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/asset_registry.h"

namespace kb::render {

namespace {

constexpr float kTwoPi = 6.2831853f;

/// A small deterministic noise source (xorshift), so clips are the same on every run.
struct Noise {
    // Must not start at zero: the shifts and xors would then give zero for ever.
    std::uint32_t state = 0x9e3779b9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1 to 1; a state of 2147483648 gives 0.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

/// A tone sweeping from f0 to f1 Hz with an exponential decay; `square` mixes in a brighter wave.
float sweep(float t, float seconds, float f0, float f1, float& phase, int rate, float square) {
    float f = f0 + (f1 - f0) * (t / seconds);
    // Adding up the phase, rather than taking it from t, keeps the wave unbroken while f changes,
    // so this runs once per sample.
    phase += kTwoPi * f / static_cast<float>(rate);
    float s = std::sin(phase);
    return s * (1.0f - square) + (s >= 0 ? 1.0f : -1.0f) * square;
}

}  // namespace

std::vector<std::int16_t> synthesize_sound(std::string_view name, int sample_rate) {
    const SoundInfo* info = AssetRegistry::get().sound(name);
    if (!info)
        return {};
    const int n = static_cast<int>(info->seconds * static_cast<float>(sample_rate));
    std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
    Noise noise;
    float phase = 0.0f, phase2 = 0.0f, low = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sample_rate);
        const float left = 1.0f - t / info->seconds;
        float v = 0.0f;
        if (info->shape == SoundShape::thump) {
            // Low-passed noise with a falling thump underneath.
            low += (noise.next() - low) * (0.08f + 0.2f * left);
            v = low * 2.2f * left * left +
                0.6f * sweep(t, info->seconds, 90.0f, 35.0f, phase, sample_rate, 0.0f) * std::exp(-t * 7.0f);
        } else if (info->shape == SoundShape::falling_blip) {
            v = sweep(t, info->seconds, 520.0f, 180.0f, phase, sample_rate, 0.3f) * std::exp(-t * 18.0f);
        } else if (info->shape == SoundShape::click) {
            v = sweep(t, info->seconds, 1800.0f, 1200.0f, phase, sample_rate, 0.0f) * std::exp(-t * 60.0f);
        } else if (info->shape == SoundShape::rising_blip) {
            v = sweep(t, info->seconds, 300.0f, 900.0f, phase, sample_rate, 0.0f) * std::exp(-t * 25.0f);
        } else if (info->shape == SoundShape::zap) {
            v = (0.6f * noise.next() +
                 0.5f * sweep(t, info->seconds, 900.0f, 300.0f, phase, sample_rate, 0.5f)) *
                std::exp(-t * 30.0f);
        } else {
            // Little tunes: three notes rising (power-up, win) or falling (lose).
            static const float up[3] = {523.25f, 659.25f, 783.99f};
            static const float down[3] = {392.0f, 329.63f, 261.63f};
            const float* notes = info->shape == SoundShape::tune_down ? down : up;
            // In a 0.6 s clip, t = 0.25 gives k = 1 and local = 0.05, so the decay starts again
            // with each note. The min keeps rounding near the end from reading past the third
            // note.
            int k = std::min(2, static_cast<int>(t / info->seconds * 3.0f));
            float local = t - k * info->seconds / 3.0f;
            phase += kTwoPi * notes[k] / static_cast<float>(sample_rate);
            phase2 += kTwoPi * notes[k] * 2.0f / static_cast<float>(sample_rate);
            v = (0.7f * std::sin(phase) + 0.3f * std::sin(phase2)) * std::exp(-local * 6.0f);
        }
        // Short fades at both ends keep the clip free of clicks.
        float edge = std::min({1.0f, t * 400.0f, left * info->seconds * 400.0f});
        // Each fade lasts 1/400 s, about 110 samples at 44100 Hz.
        out[static_cast<std::size_t>(i)] = v * edge;
    }
    std::vector<std::int16_t> pcm(out.size());
    // Clamping comes first because a sum may pass 1, and a float outside the 16-bit range has no
    // defined conversion.
    for (std::size_t i = 0; i < out.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(out[i], -1.0f, 1.0f) * 26000.0f);
    return pcm;
}

}  // namespace kb::render
