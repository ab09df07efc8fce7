/*
 * Sizes and places a bomb button and a direction pad from the screen's size in pixels.
 * `place_controls` must come first: it finds the objects, makes the wider press area and ends in
 * `size_controls`, which a resize can then call alone. The stored pad size is read in
 * `size_controls` and written in `store_pad`, and both finish in `apply_pad`, which puts `x_root`
 * on the pad.
 */
#include "kit/pad_layout.h"

#include <algorithm>

#include "kit/kit_keys.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "platform/services/preferences_of.h"

namespace kb::kit {

float PadLayout::camera_size(float w, float h) {
    // The first term gives a view 20 cells wide. At 900 x 1600 it is about 17.8; at 1600 x 900 it
    // is 5.6, so the minimum of 6 applies and more than 20 cells show.
    return std::max(10.0f * h / w, 6.0f);
}

kit::PadSize PadLayout::pad_size() const {
    // The limits follow `hei`, so they are meaningful only once `size_controls` has taken the
    // screen's size.
    return {0.2f * hei, 0.6f * hei, 0.01f * hei};
}

void PadLayout::grow_pad(Engine& engine) {
    if (pad_size().grow(x_root))
        store_pad(engine);
}

void PadLayout::shrink_pad(Engine& engine) {
    if (pad_size().shrink(x_root))
        store_pad(engine);
}

void PadLayout::store_pad(Engine& engine) {
    if (Preferences* p = preferences_of(engine))
        p->set_real(keys::kXRoot, x_root);
    apply_pad();
}

void PadLayout::apply_pad() {
    GameObject* pad = go_joystick.get();
    if (pad == nullptr)
        return;
    const float s = x_root / h_joy_ini;
    pad->local_scale = {s, s, 1.0f};
    UiRect& ui = pad->ui() ? *pad->ui() : pad->add_ui({}, {h_joy_ini, h_joy_ini});
    ui.anchored_position = {0.5f * x_root - 0.5f * wid, 0.5f * x_root - 0.5f * hei};
}

void PadLayout::place_controls(Engine& engine, float camera_half_height) {
    if (GameObject* bomb = engine.find("putBomb")) {
        go_putBomb = bomb;
        // A larger, invisible copy widens the area that takes the press.
        // Copied beside it first, then moved under it, so the copy does not copy itself.
        GameObject& copy = engine.clone(*bomb, bomb->parent());
        copy.set_parent(bomb, false);
        copy.set_name("putBomb(Clone)");
        if (copy.sprite())
            copy.sprite()->enabled = false;
        bomb_area_ = &copy;
    } else {
        engine.log().write("bomber screen: the scene has no object \"putBomb\"");
    }
    go_joystick = engine.find("joystick");
    if (!go_joystick)
        engine.log().write("bomber screen: the scene has no object \"joystick\"");
    size_controls(engine, camera_half_height);
}

void PadLayout::size_controls(Engine& engine, float camera_half_height) {
    wid = static_cast<float>(engine.screen().width);
    hei = static_cast<float>(engine.screen().height);
    if (GameObject* bomb = go_putBomb.get())
        kit::set_rect(*bomb, {0.5f * wid - 0.1f * hei, -0.3f * hei}, {0.2f * hei, 0.2f * hei});
    if (GameObject* area = bomb_area_.get())
        kit::set_rect(*area, {0.0f, 0.0f}, {0.4f * hei, 0.4f * hei});

    Preferences* p = preferences_of(engine);
    x_root = p ? p->get_real(keys::kXRoot, 0.0f) : 0.0f;
    // A missing preference reads as 0 and lands here too. At 1600 x 900 with a half height of 6, a
    // cell is 75 pixels, so the pad gets min(450, 800 - 525) = 275.
    if (x_root < 0.1f * hei) {
        const float pixels_per_cell = 0.5f * hei / camera_half_height;
        x_root = std::min(0.5f * hei, 0.5f * wid - 7.0f * pixels_per_cell);
    }
    // A size stored on a larger screen must not cover this one.
    x_root = pad_size().kept(x_root);
    apply_pad();
}

}  // namespace kb::kit
