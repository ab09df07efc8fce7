#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::session {

class ScrollView;

/// The level select: one numbered button for every level reached in the current game (the tank when the
/// session's `kind_game` is "tank", else the single-player bomber), four to a row in a scrolling panel.
class Generate_Buttons : public Behaviour {
  public:
    std::string_view class_name() const override { return "Generate_Buttons"; }
    /// Finds "Scroll_View", lays out the title, the panel and the level buttons from the screen size.
    void start() override;
    void write_state(nlohmann::json& out) const override;

    /// The scene's button with a text label, copied for each level.
    Ref<GameObject> btn_template;
    /// The panel inside the scroll view that holds the level buttons.
    Ref<GameObject> ParentPanel;
    /// The scene object "Scroll_View".
    Ref<GameObject> scroll_view;

    /// A level button was pressed: start that level of the current game.
    void ButtonClicked(int level);

    /// At most this many buttons are made, whatever the stored level says.
    static constexpr int kMaxButtons = 5000;

  private:
    int buttons_ = 0;
};

}  // namespace kb::session
