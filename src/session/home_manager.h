#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::session {

/// The home screen: two large buttons (the game select and the maze main menu), the reward board, and the
/// hand-off after a rewarded advert watched from here.
class Home_manager : public Behaviour {
  public:
    std::string_view class_name() const override { return "Home_manager"; }
    /// Pauses or resumes all audio by the preference "amthanh_off".
    void awake() override;
    /// Finds the scene objects and lays the screen out from the screen size.
    void start() override;
    /// The reward hand-off.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The reward board and its backdrop and buttons.
    Ref<GameObject> reward_board, reward_bg, btn_reward_cancel, btn_reward_ok;
    /// The two home buttons and the background button.
    Ref<GameObject> btn_Kabloom, btn_Wheelzo, btn_bg;
    /// "kabloom" or "wheelzo" once a home button has been pressed here.
    std::string kind_game;

    /// The "Kabloom" button: on to the game select.
    void Kabloom();
    /// The "Wheelzo" button: on to the maze main menu.
    void Mainmenu();
    /// The reward board's OK button: asks for the rewarded advert.
    void ok_reward();
    /// The reward board's Cancel button.
    void cancel_reward();

  private:
    /// Places and sizes the home buttons, the background and the reward board's pieces for the screen's
    /// size now (at start and after a resize).
    void place();
};

}  // namespace kb::session
