#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kb::render {

/// What a sheet draws, picture by picture; the painter of the art generator that makes its pixels.
enum class SheetStyle {
    tank,            ///< tanks, tiles, eagle, explosions and side-panel icons of the tank game
    tank_element,    ///< tank power-ups and the boat
    icons,           ///< round icon buttons: sound on/off, pad larger/smaller, pause/settings
    bomber_tiles,    ///< bomber field: bricks, stones, floor, gate, bombs, flames, crumble and death frames
    bomber_items,    ///< bomber power-ups lying on the floor
    figure_hero,     ///< bomber figures and enemies drawn as round creatures (skin 1)
    figure_robot,    ///< the boxy figure set (skin 0)
    figure_crawler,  ///< the bug-like figure set (skin 2) and its zombie enemies
    eggs,            ///< speckled eggs in eight colours
    balls,           ///< glossy balls in eight colours
    egg_texture,     ///< the picture-toggle icons (eggs, balls)
    blocks,          ///< maze stone blocks
    fruit,           ///< maze fruit bricks
    ui,              ///< buttons, boards, direction pad, fire and bomb buttons, menu pictures
    backdrop,        ///< screen and field backgrounds
};

/// A sprite sheet: `count` pictures of `cell_width` by `cell_height` pixels, laid out in rows of `columns`.
struct SheetInfo {
    std::string name;
    int cell_width = 32;
    int cell_height = 32;
    float pixels_per_unit = 32.0f;  ///< a picture spans cell size / this many world units at scale 1
    int count = 1;
    int columns = 8;
    SheetStyle style = SheetStyle::ui;
    /// One short label per picture (empty for spare pictures), for the manifest listing.
    std::vector<std::string> labels;
    /// A sheet made of pictures of another sheet (`copy_of`), in the order of `copied`: the names some
    /// templates use for a subset of the art. Cell size, scale and style are the other sheet's.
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

/// A procedurally synthesised sound clip.
struct SoundInfo {
    std::string name;
    float seconds = 0.3f;
};

/// Every art and sound resource of the games, by the resource name the game code uses.
class Manifest {
  public:
    /// The one manifest of the program (built on first use, never changed).
    static const Manifest& get();

    bool has_sheet(std::string_view name) const { return sheet(name) != nullptr; }
    /// Number of pictures of the sheet, 0 for an unknown sheet.
    int picture_count(std::string_view name) const;
    bool has_animation(std::string_view name) const { return animation(name) != nullptr; }
    bool has_sound(std::string_view name) const { return sound(name) != nullptr; }

    /// The entry, or null when the name is unknown.
    const SheetInfo* sheet(std::string_view name) const;
    const AnimationInfo* animation(std::string_view name) const;
    const SoundInfo* sound(std::string_view name) const;

    const std::vector<SheetInfo>& sheets() const { return sheets_; }
    const std::vector<AnimationInfo>& animations() const { return animations_; }
    const std::vector<SoundInfo>& sounds() const { return sounds_; }

  private:
    Manifest();
    std::vector<SheetInfo> sheets_;
    std::vector<AnimationInfo> animations_;
    std::vector<SoundInfo> sounds_;
};

}  // namespace kb::render
