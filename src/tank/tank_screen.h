#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>
#include "kit/pad_size.h"
#include "kit/top_bar.h"

#include "platform/core/camera.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::tank {

/// The tank round's screen: the camera fitted so the 26 by 26 field shows whole between the direction pad
/// on the left and the panel of the fire button and counters on the right, the small picture buttons in
/// the top left corner, and the pad's size. `player` derives from it, so the fields keep their rule names
/// on the tank.
class TankScreen {
  public:
    /// Screen height in pixels.
    float hei = 0.0f;
    /// Screen width in pixels.
    float wid = 0.0f;
    /// Half the visible height in world units the rules show.
    static constexpr float kRuleOrth = 13.2f;
    /// Half the visible height in world units (13.2, or more on a narrow screen).
    float m_orth = kRuleOrth;
    /// Width in pixels left of the field for the direction pad.
    float joystick_free = 0.0f;
    /// The direction pad's size in pixels (stored under "x_root").
    float x_root = 0.0f;
    /// The four direction buttons.
    Ref<GameObject> left, right, up, down;
    /// The sound button and the three counters (enemies to come, lives, level).
    Ref<GameObject> go_sound, enemy_txt, life_txt, level_txt;
    /// The sheet of the small picture buttons.
    std::string list_sprite_ele;

  protected:
    TankScreen() = default;
    ~TankScreen() = default;

    /// Fits the camera and the backdrop to the screen (`hei`, `wid`), reads the stored pad size and finds
    /// the canvas ("Default_Group") and the direction buttons.
    void fit_screen(Engine& engine);
    /// A small picture button of the top left corner, as the kit's top bar builds it: `column` 0 or 1,
    /// `row` 0 (top) or 1, picture `picture` of `list_sprite_ele`.
    kit::TopBarItem corner_button(const char* name, int column, int row, int picture,
                                  std::function<void()> on_click) const;
    /// Places the fire button and its picture on the right panel.
    void place_fire_button(Engine& engine);
    /// A counter of the right panel: its icon and its number, `band` (0.4, 0.2 or 0) of the height above
    /// the middle. Returns the number's label.
    GameObject* counter(Engine& engine, const char* icon_name, int sprite, const char* text_name, float band,
                        int value);
    /// Places a counter built by `counter` again (a resize).
    void place_counter(const char* icon_name, const char* text_name, float band);
    /// Places and sizes the four direction buttons for `x_root`.
    void layout_pad(Engine& engine);
    /// Fits the camera so the field shows whole in the room the shown controls leave (at most as large
    /// as `fit_screen` shows it); call after the controls are placed or resized.
    void fit_field(Engine& engine);
    /// The pad-size limits: from a fifth of the screen height (or half the free corner, if smaller) to
    /// two fifths (or half the free corner, if larger), in steps of a hundredth of the height.
    kit::PadSize pad_size() const;
    /// Writes these fields into a state dump under their names.
    void write_screen_state(nlohmann::json& out) const;

    GameObject* canvas() const { return canvas_.get(); }

  private:
    /// Sizes the backdrop to the camera's view and centres it there.
    void scale_backdrop(Engine& engine);

    Ref<GameObject> canvas_;
    Camera rule_camera_;  ///< the camera as `fit_screen` sets it
    float d_ = 0.0f;      ///< pixels per world unit
    float r_panel_ = 0.0f;
};

}  // namespace kb::tank
