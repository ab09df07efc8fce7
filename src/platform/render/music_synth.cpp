#include "platform/render/music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/asset_registry.h"

namespace kb::render {

namespace {

constexpr float kTwoPi = 6.2831853f;

float frequency(int semitones_from_a3) {
    return 220.0f * std::pow(2.0f, static_cast<float>(semitones_from_a3) / 12.0f);
}

/// A sine with some square mixed in.
float voice(float phase, float square) {
    const float s = std::sin(phase);
    return s * (1.0f - square) + (s >= 0.0f ? 1.0f : -1.0f) * square;
}

/// Adds a note from `start` for `length` samples; its envelope ends at zero, so the loop joins cleanly.
void add_note(std::vector<float>& out, int start, int length, float hz, float volume, float square,
              float decay, int rate) {
    const int attack = std::max(1, rate / 200);
    const int release = std::max(1, rate / 60);
    const int n = static_cast<int>(out.size());
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        float env = std::exp(-t * decay);
        env *= std::min({1.0f, static_cast<float>(i) / static_cast<float>(attack),
                         static_cast<float>(length - i) / static_cast<float>(release)});
        out[static_cast<std::size_t>((start + i) % n)] += volume * env * voice(kTwoPi * hz * t, square);
    }
}

}  // namespace

std::vector<std::int16_t> synthesize_music(std::string_view name, int sample_rate) {
    const MusicInfo* song = AssetRegistry::get().music(name);
    if (!song || sample_rate <= 0)
        return {};
    const int beat =
        static_cast<int>(std::lround(60.0f / song->beats_per_minute * static_cast<float>(sample_rate)));
    const int eighth = beat / 2;
    const int bar = beat * 4;
    std::vector<float> out(static_cast<std::size_t>(bar) * 4, 0.0f);
    std::uint32_t pick = song->seed;
    auto next = [&pick] {
        pick = pick * 1664525u + 1013904223u;
        return pick >> 16;
    };
    std::uint32_t noise = 0x2545f491u;
    for (int b = 0; b < 4; ++b) {
        const int root = song->chord_roots[static_cast<std::size_t>(b)];
        const int third = song->minor ? 3 : 4;
        const std::array<int, 3> chord{root, root + third, root + 7};
        const int bar_start = b * bar;
        // Bass: the root an octave down on each beat, the fifth on the off-beat.
        for (int k = 0; k < 8; ++k) {
            const int note = k % 2 == 0 ? root - 12 : root - 5;
            add_note(out, bar_start + k * eighth, eighth, frequency(note), 0.22f, song->bass_square, 6.0f,
                     sample_rate);
        }
        // Chord pad: the three tones held softly through the bar.
        for (int tone : chord)
            add_note(out, bar_start, bar, frequency(tone), 0.05f, 0.0f, 0.8f, sample_rate);
        // Tune: chord tones an octave up, on the song's rhythm.
        for (int k = 0; k < 8; ++k) {
            const int kind = song->rhythm[static_cast<std::size_t>(k)];
            if (kind == 0)
                continue;
            int tone = chord[next() % 3] + 12;
            if (kind == 2)
                tone += 2;
            add_note(out, bar_start + k * eighth, eighth, frequency(tone), 0.16f, song->lead_square, 4.0f,
                     sample_rate);
        }
        // Beat: a short noise tick on every beat, a longer one on the second and fourth.
        for (int k = 0; k < 4; ++k) {
            const int length = k % 2 == 1 ? eighth / 2 : eighth / 6;
            for (int i = 0; i < length; ++i) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const float v = static_cast<float>(noise) / 2147483648.0f - 1.0f;
                const float rise = std::min(1.0f, static_cast<float>(i) / 40.0f);
                const float env = rise * (1.0f - static_cast<float>(i) / static_cast<float>(length));
                out[static_cast<std::size_t>(bar_start + k * beat + i)] += song->beat * 0.12f * v * env * env;
            }
        }
    }
    std::vector<std::int16_t> pcm(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(out[i], -1.0f, 1.0f) * 26000.0f);
    return pcm;
}

}  // namespace kb::render
