#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kb::render {

class ArtCanvas;

/// Paints picture `index` of a sheet into the current cell of the canvas (see `ArtCanvas::begin_cell`).
using PicturePainter = void (*)(ArtCanvas& canvas, int index);

/// A sprite sheet: `count` pictures of `cell_width` by `cell_height` pixels, laid out in rows of `columns`.
struct SheetInfo {
    std::string name;
    int cell_width = 32;
    int cell_height = 32;
    float pixels_per_unit = 32.0f;  ///< a picture spans cell size / this many world units at scale 1
    int count = 1;
    int columns = 8;
    /// Paints each picture when the sheet is first used; null for a copy.
    PicturePainter painter = nullptr;
    /// One short label per picture (empty for spare pictures), for listings.
    std::vector<std::string> labels;
    /// A sheet made of pictures of another sheet (`copy_of`), in the order of `copied`: the names some
    /// templates use for a subset of the art. Cell size and scale are the other sheet's.
    std::string copy_of;
    std::vector<int> copied;

    /// Size of one picture in world units at scale 1.
    Vec2 natural_size() const {
        return {static_cast<float>(cell_width) / pixels_per_unit,
                static_cast<float>(cell_height) / pixels_per_unit};
    }
};

/// A frame animation: pictures of one sheet shown in turn at `frames_per_second`.
struct AnimationInfo {
    std::string name;
    std::string sheet;
    std::vector<int> frames;
    float frames_per_second = 8.0f;
    bool loop = true;

    /// The picture shown `seconds` into the animation (the last frame once a one-shot has ended).
    int frame_at(float seconds) const;
};

/// How a synthesised clip sounds.
enum class SoundShape {
    thump,         ///< low-passed noise over a falling tone (an explosion)
    falling_blip,  ///< a short tone sweeping down
    click,         ///< a very short high tick
    rising_blip,   ///< a short tone sweeping up
    zap,           ///< noise over a falling bright tone (a shot)
    tune_up,       ///< three notes rising
    tune_down,     ///< three notes falling
};

/// A procedurally synthesised sound clip.
struct SoundInfo {
    std::string name;
    float seconds = 0.3f;
    SoundShape shape = SoundShape::click;
};

/// A synthesised music loop of four bars, one chord a bar: a bass on the beats, the chord held softly, a
/// tune of chord tones and a noise beat. The loop's end runs into its start.
struct MusicInfo {
    std::string name;
    float beats_per_minute = 120.0f;
    std::array<int, 4> chord_roots{};  ///< each bar's chord root, in semitones from A 220 Hz
    bool minor = false;                ///< minor or major chords
    float bass_square = 0.0f;          ///< 0 a round bass, 1 a buzzing square one
    float lead_square = 0.0f;          ///< the tune's brightness, from 0 to 1
    std::array<int, 8> rhythm{};       ///< per eighth of a bar: 0 rest, 1 a chord tone, 2 the tone above it
    std::uint32_t seed = 1;            ///< which chord tones the tune picks
    float beat = 0.3f;                 ///< loudness of the beat, from 0 to 1
};

/// The art and sound resources by the resource name the game code uses. Each game registers its own
/// sheets, animations and sounds (usually when its module is registered); the pixels of a sheet are
/// painted on first use. Registering a name again keeps the first entry, so a game may register on every
/// engine it joins. Entries never move once added: pointers returned stay valid for the program's life.
class AssetRegistry {
  public:
    /// The one registry of the program.
    static AssetRegistry& get();

    void add_sheet(SheetInfo sheet);
    /// Adds sheet `name` made of the pictures `pictures` of the registered sheet `of`, with `labels`.
    /// Does nothing when `of` is not registered.
    void add_copy(std::string name, std::string_view of, std::vector<int> pictures,
                  std::vector<std::string> labels);
    void add_animation(AnimationInfo animation);
    void add_sound(SoundInfo sound);
    void add_music(MusicInfo music);

    bool has_sheet(std::string_view name) const { return sheet(name) != nullptr; }
    /// Number of pictures of the sheet, 0 for an unknown sheet.
    int picture_count(std::string_view name) const;
    bool has_animation(std::string_view name) const { return animation(name) != nullptr; }
    bool has_sound(std::string_view name) const { return sound(name) != nullptr; }

    /// The entry, or null when the name is unknown.
    const SheetInfo* sheet(std::string_view name) const;
    const AnimationInfo* animation(std::string_view name) const;
    const SoundInfo* sound(std::string_view name) const;
    const MusicInfo* music(std::string_view name) const;

    /// Copies of every entry, in the order registered.
    std::vector<SheetInfo> sheets() const;
    std::vector<AnimationInfo> animations() const;
    std::vector<SoundInfo> sounds() const;
    std::vector<MusicInfo> musics() const;

  private:
    AssetRegistry() = default;
    mutable std::mutex mutex_;
    std::deque<SheetInfo> sheets_;
    std::deque<AnimationInfo> animations_;
    std::deque<SoundInfo> sounds_;
    std::deque<MusicInfo> musics_;
};

}  // namespace kb::render
