/*
 * Splits the screen into a pad strip, the square field and a right panel, then places the camera,
 * backdrop and controls to match. `fit_screen` comes first, once `hei` and `wid` are set, because
 * the placing methods work from the `d_` and `r_panel_` it derives. Control positions are pixels
 * from the middle of the screen, hence the halves of `wid` and `hei`. `fit_field` later refits the
 * camera, starting from the copy `fit_screen` kept.
 */
#include "tank/tank_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/field_fit.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "session/stored_keys.h"
#include "tank/tank_field.h"

namespace kb::tank {

void TankScreen::fit_screen(Engine& e) {
    const float H = hei;
    const float W = wid;
    const float lmin = std::min(0.25f * W, 0.7f * H);
    // The 26 units of the field take 13 * H / m_orth pixels. If the room beside `lmin` and a right
    // margin is smaller, the view grows until the field fits exactly: 1300 by 1000 leaves 905
    // pixels, short of 985, so `m_orth` becomes about 14.36.
    if (W - lmin - 0.07f * H < 13.0f * H / m_orth) {
        m_orth = 13.0f * H / (W - lmin - 0.07f * H);
        e.log().write(" l_min = " + format_short(lmin) + " r_min = " + format_short(0.07f * H) +
                      " m_ortho = " + format_short(m_orth));
    }
    const float d = 0.5f * H / m_orth;
    const float S = W - 26.0f * d;
    const float ee = 2.0f * d;
    float R = 0.0f;
    // The pad strip gets at most 0.7 * H of the leftover width S, and the panel at least two
    // units. With S = 395 and d = 34.8 the pad gets about 325 and the panel 70.
    if (0.7f * H < S - ee) {
        joystick_free = 0.7f * H;
        R = S - 0.7f * H;
    } else {
        joystick_free = S - ee;
        R = ee;
    }
    d_ = d;
    r_panel_ = R;

    e.camera().half_height = m_orth;
    // The strips beside the field are S - R and R wide, so the camera moves left of the field's
    // middle by half their difference, in world units.
    e.camera().position = Vec3{13.0f - (S - 2.0f * R) * 0.5f / d, 13.0f, -10.0f};
    rule_camera_ = e.camera();
    scale_backdrop(e);

    x_root = pref_real(e, session::keys::kXRoot);
    if (x_root < 0.1f * H)
        x_root = joystick_free / 2.0f;
    // A size stored on a larger screen must not cover this one.
    x_root = pad_size().kept(x_root);

    canvas_ = e.find_any("Default_Group");
    left = e.find_any("press_Left");
    right = e.find_any("press_Right");
    up = e.find_any("press_Up");
    down = e.find_any("press_Down");
}

void TankScreen::scale_backdrop(Engine& e) {
    GameObject* bg = e.find_any("background_all");
    if (!bg)
        return;
    const Camera& camera = e.camera();
    const float half = camera.half_height;
    Vec2 natural{1.0f, 1.0f};
    if (bg->sprite() && bg->sprite()->size.x > 0.0f && bg->sprite()->size.y > 0.0f)
        natural = bg->sprite()->size;
    // The view is 2 * half high, so this covers twice its width and 1.1 times its height. Dividing
    // by the sprite's own size turns world units into a scale; the 1 by 1 fallback avoids a
    // division by zero.
    bg->local_scale = Vec3{half * 4.0f * wid / hei / natural.x, half * 2.2f / natural.y, bg->local_scale.z};
    // It follows the view, which the fit may have moved off the field's middle.
    bg->local_position = Vec3{camera.position.x, camera.position.y, bg->local_position.z};
}

void TankScreen::fit_field(Engine& e) {
    const kit::FieldBounds field{{0.0f, 0.0f}, {kFieldSize, kFieldSize}};
    // A failed fit is only logged; the backdrop is rescaled either way, since the camera may have
    // changed.
    if (!kit::fit_field(e, rule_camera_, field))
        e.log().write("tank screen: the field does not fit beside the controls");
    scale_backdrop(e);
}

kit::TopBarItem TankScreen::corner_button(const char* name, int column, int row, int picture,
                                          std::function<void()> on_click) const {
    const float d = d_;
    // Centres lie 1.8 units apart and buttons are 1.5 wide, which leaves a gap of 0.3 units.
    const Vec2 at{column == 0 ? 2.0f * d - wid / 2.0f : 3.8f * d - wid / 2.0f,
                  row == 0 ? hei / 2.0f - d : hei / 2.0f - 2.8f * d};
    return {.name = name,
            .from = "Prefabs/btn",
            .position = at,
            .size = {1.5f * d, 1.5f * d},
            .icon = picture,
            .pressed = std::move(on_click),
            .icon_sheet = list_sprite_ele};
}

void TankScreen::place_fire_button(Engine& e) {
    const float d = d_;
    const float H = hei;
    const float R = r_panel_;
    const float cx = wid / 2.0f - R / 2.0f;
    // The picture is F wide and the button twice that, so presses just outside the picture still
    // count.
    const float F = std::min(R, 4.0f * d);
    if (GameObject* fire = e.find_any("shoot"); fire && fire->ui()) {
        fire->ui()->anchored_position = {cx, d - 0.4f * H};
        fire->ui()->size = {2.0f * F, 2.0f * F};
    }
    if (GameObject* shown = e.find_any("shoot_display"); shown && shown->ui()) {
        shown->ui()->anchored_position = {cx, d - 0.4f * H};
        shown->ui()->size = {F, F};
    }
}

GameObject* TankScreen::counter(Engine& e, const char* icon_name, int sprite, const char* text_name,
                                float band, int value) {
    if (GameObject* icon = kit::from_template(e, "Prefabs/btn_empty", icon_name, canvas(), {}, {}, "", 0);
        icon && icon->sprite()) {
        icon->sprite()->sheet = "tank_sprite_1";
        icon->sprite()->index = sprite;
        // "Prefabs/btn_empty" has a sprite of zero alpha, so the icon must be made opaque to show.
        icon->sprite()->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    GameObject* text =
        kit::from_template(e, "Prefabs/btn_empty", text_name, canvas(), {}, {}, std::to_string(value), 0);
    place_counter(icon_name, text_name, band);
    return text;
}

void TankScreen::place_counter(const char* icon_name, const char* text_name, float band) {
    GameObject* group = canvas();
    if (group == nullptr)
        return;
    const float d = d_;
    const float H = hei;
    const float cx = wid / 2.0f - r_panel_ / 2.0f;
    // The icon's lower edge and the number's upper edge meet at `band` * H: their centres are 0.5
    // units above and 0.6 below, half their heights.
    if (GameObject* icon = group->find_child(icon_name))
        kit::set_rect(*icon, {cx, 0.5f * d + band * H}, {d, d});
    if (GameObject* text = group->find_child(text_name)) {
        kit::set_rect(*text, {cx, -(0.6f * d - band * H)}, {2.0f * d, 1.2f * d});
        if (TextLabel* label = kit::label_of(*text))
            label->font_size = static_cast<int>(std::floor(0.8f * d));
    }
}

void TankScreen::layout_pad(Engine& e) {
    const float H = hei;
    const float W = wid;
    const float r = x_root;
    struct Pad {
        GameObject* button;
        Vec2 at;
    };
    // The buttons surround a point r from the left and bottom edges. For r = 280 they are 200 wide
    // and the pad spans 40 to 520 pixels, less than 2 * r, which is why half the free strip serves
    // as the default size.
    const Pad pads[] = {
        {left.get(), {0.5f * r - W / 2.0f, r - H / 2.0f}},
        {right.get(), {1.5f * r - W / 2.0f, r - H / 2.0f}},
        {up.get(), {r - W / 2.0f, 1.5f * r - H / 2.0f}},
        {down.get(), {r - W / 2.0f, 0.5f * r - H / 2.0f}},
    };
    for (const Pad& p : pads) {
        if (p.button && p.button->ui()) {
            p.button->ui()->anchored_position = p.at;
            p.button->ui()->size = {r / 1.4f, r / 1.4f};
        }
    }
    e.log().write("hei = " + format_short(H) + " wid = " + format_short(W) +
                  " w_unit = " + format_short(r / 1.4f));
}

void TankScreen::write_screen_state(nlohmann::json& out) const {
    using session::name_or_null;
    KB_STATE_FIELDS(out, hei, wid, m_orth, joystick_free, x_root, name_or_null(left), name_or_null(right),
                    name_or_null(up), name_or_null(down), name_or_null(go_sound), name_or_null(enemy_txt),
                    name_or_null(life_txt), name_or_null(level_txt), list_sprite_ele);
}

kit::PadSize TankScreen::pad_size() const {
    // Taking half the strip into both limits keeps that default within them: 1000 high with 325
    // free gives 162.5 to 400, in steps of 10.
    const float half_free = joystick_free / 2.0f;
    return {std::min(0.2f * hei, half_free), std::max(0.4f * hei, half_free), 0.01f * hei};
}

}  // namespace kb::tank
