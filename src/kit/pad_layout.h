#pragma once

#include "kit/pad_size.h"
#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

/// The on-screen controls of a bomber game's screen: the bomb button in the lower right (with a larger
/// invisible copy that widens its press area) and the direction pad in the lower left, whose size the
/// player may change (stored under "x_root"). A screen's manager derives from it beside `Behaviour`, so
/// the fields keep their names on the manager.
class PadLayout {
  public:
    static constexpr float h_joy_ini = 212.0f;  ///< the pad's size in pixels at scale 1

    /// Screen width in pixels.
    float wid = 0.0f;
    /// Screen height in pixels.
    float hei = 0.0f;
    /// The direction pad's size in pixels (stored under "x_root").
    float x_root = 0.0f;
    /// The direction pad and the bomb button.
    Ref<GameObject> go_joystick, go_putBomb;

    /// Camera size (half the visible height, in cells) for a screen of `w` by `h` pixels.
    static float camera_size(float w, float h);
    /// Sizes and places the controls `place_controls` found again for the screen's size now (a resize),
    /// the pad at its stored size kept within this screen's limits.
    void size_controls(Engine& engine, float camera_half_height);

  protected:
    PadLayout() = default;
    ~PadLayout() = default;

    /// Takes the screen size, sizes and places the scene's "putBomb" and "joystick" (the pad at its stored
    /// size kept within the pad-size limits, or at a size that leaves the field clear when none is stored);
    /// `camera_half_height` in cells.
    void place_controls(Engine& engine, float camera_half_height);

    /// One step larger or smaller (a fifth to three fifths of the screen height, in hundredths), stored.
    void grow_pad(Engine& engine);
    void shrink_pad(Engine& engine);
    /// Stores `x_root` and applies it to the pad.
    void store_pad(Engine& engine);
    /// Gives the pad the scale and place of `x_root`.
    void apply_pad();
    kit::PadSize pad_size() const;

  private:
    /// The bomb button's larger, invisible press area.
    Ref<GameObject> bomb_area_;
};

}  // namespace kb::kit
