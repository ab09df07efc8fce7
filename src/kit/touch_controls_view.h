#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"

namespace kb {
class Engine;
}  // namespace kb

namespace kb::kit {

/// Shows or hides a game screen's touch controls (its direction pad and action button) as the device's
/// "touch controls" setting says: on, off, or (auto) hidden from the moment a key or gamepad button acts
/// until the next touch or mouse press. Hidden controls are not drawn but still take their keys, and a
/// press on one works it as it shows again.
class TouchControlsView : public Behaviour {
  public:
    std::string_view class_name() const override { return "TouchControlsView"; }
    /// Names of the controls' top objects (a pad and its arrows hide together), found at `start`.
    std::vector<std::string> control_names;

    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// True while the controls are drawn.
    bool shown() const { return shown_; }

  private:
    void show_controls(bool shown);

    std::vector<Ref<GameObject>> controls_;
    /// What hiding turned off, to turn back on (a picture that was off already stays off).
    struct Hidden {
        Ref<GameObject> object;
        bool sprite = false;
        bool label = false;
    };
    std::vector<Hidden> hidden_;
    bool shown_ = true;
};

/// Adds the view for the named controls to the screen being built.
void add_touch_controls_view(Engine& engine, std::initializer_list<const char*> control_names);

}  // namespace kb::kit
