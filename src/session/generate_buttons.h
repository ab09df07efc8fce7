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
    /// Finds "Scroll_View", builds the title and the level buttons and lays them out from the screen size,
    /// and again at every resize.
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
    /// The title and a button for each of the first `M` levels (at least one), not yet placed.
    void build(int M);
    /// Sizes and places the view, the title, the panel and the buttons for a screen `W` x `H` pixels,
    /// keeping the rows in view that were.
    void place(float W, float H);

    static constexpr const char* kButtonPrefix = "btn_level_";
    Ref<GameObject> title_;
    int buttons_ = 0;
    float placed_height_ = 0.0f;
};

}  // namespace kb::session
