/*
 * Switches the drawing of a set of named controls off and on, following the device setting and the
 * last input device. `start` looks the names up once; `update` then compares the wanted state with
 * `shown_` and calls `show_controls` only on a change. `hidden_` carries what one hiding switched
 * off to the next showing.
 */
#include "kit/touch_controls_view.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/services/device_settings.h"
#include "platform/services/services.h"

namespace kb::kit {

namespace {

TouchControls mode_of(const Engine& engine) {
    const Services* services = engine.services();
    // Without services or a device the setting counts as automatic.
    return services && services->device ? services->device->touch_controls() : TouchControls::automatic;
}

}  // namespace

void TouchControlsView::start() {
    for (const std::string& name : control_names) {
        if (GameObject* o = engine().find_any(name))
            controls_.emplace_back(o);
        else
            engine().log().write("touch controls: the scene has no object \"" + name + "\"");
    }
    // Applies the setting at once. `shown_` begins true, so controls that are to be drawn need no
    // work here.
    update();
}

void TouchControlsView::update() {
    const TouchControls mode = mode_of(engine());
    const bool shown = mode == TouchControls::on || (mode == TouchControls::automatic &&
                                                     engine().input().last_device() == InputDevice::pointer);
    if (shown != shown_)
        show_controls(shown);
}

void TouchControlsView::show_controls(bool shown) {
    shown_ = shown;
    if (shown) {
        for (const Hidden& h : hidden_) {
            // The object may have been destroyed while hidden, and its sprite or label removed, so
            // each is checked again.
            GameObject* o = h.object.get();
            if (o == nullptr)
                continue;
            if (h.sprite && o->sprite())
                o->sprite()->enabled = true;
            if (h.label && o->text())
                o->text()->enabled = true;
        }
        hidden_.clear();
        return;
    }
    // An explicit stack walks each control and all its descendants, because switching off a
    // parent's sprite does not touch its children's.
    std::vector<GameObject*> walk;
    for (const Ref<GameObject>& c : controls_) {
        if (GameObject* o = c.get())
            walk.push_back(o);
    }
    while (!walk.empty()) {
        GameObject* o = walk.back();
        walk.pop_back();
        Hidden h{Ref<GameObject>(o), o->sprite() && o->sprite()->enabled, o->text() && o->text()->enabled};
        if (h.sprite)
            o->sprite()->enabled = false;
        if (h.label)
            o->text()->enabled = false;
        if (h.sprite || h.label)
            hidden_.push_back(std::move(h));
        walk.insert(walk.end(), o->children().begin(), o->children().end());
    }
}

void TouchControlsView::write_state(nlohmann::json& out) const {
    out["shown"] = shown_;
    out["mode"] = std::string(DeviceSettings::touch_controls_name(mode_of(engine())));
}

void add_touch_controls_view(Engine& engine, std::initializer_list<const char*> control_names) {
    TouchControlsView& view = engine.create_object("touch_controls").add<TouchControlsView>();
    // The names must be in place before `start` runs, as it reads them only once.
    view.control_names.assign(control_names.begin(), control_names.end());
}

}  // namespace kb::kit
