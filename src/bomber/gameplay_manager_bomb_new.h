#pragma once

#include <string>

#include "bomber/field_camera.h"
#include "bomber/grid.h"
#include "bomber/round_state.h"
#include "kit/pad_layout.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::bomber {

/// The round manager of the single-player bomber: holds the bomb capacity, blast length and live bombs,
/// runs the 300 s clock, watches the lives, offers the rewarded life, shows the win, game-over and
/// settings boards, toggles sound, shakes the camera when an enemy is hit, and lays out the screen. The
/// shared round fields and rules (bom_max .. sound_icon) come from `RoundState`, the pad and bomb button
/// (wid .. go_putBomb) from `PadLayout`.
class GamePlay_manager_bomb_new : public Behaviour, public RoundState, public kit::PadLayout {
  public:
    /// The round manager of the current round.
    static inline Instances<GamePlay_manager_bomb_new> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "GamePlay_manager_bomb_new"; }
    /// Time scale 1, registers the instance, sets the clock to 300 s.
    void awake() override;
    /// Lays out the screen and reads the stored power-ups.
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    // Fields beyond the shared round state.
    /// The score label: "score " and the session's score.
    Ref<GameObject> score_txt;

    // Button operations.
    void f_restart();
    void f_next();
    void f_select_level();
    void f_go_home();
    void f_cancel();
    void _Setting();
    void _Mute_isON();
    void zoom_big();
    void zoom_small();
    void _Reward_Help();
    void _Reward_Help_NO();
    void _Pause() { _Setting(); }
    void _Resume();
    void _Restart();
    void _GoMainMenu();
    void _GoBando();
    void _newGame();
    void _player_SetDefault();
    void _MakeInstance() { instances.make(this); }
    /// Stores `x_root` and applies it to the direction pad.
    void resize_joystick() { store_pad(engine()); }

    /// The lives label: "Left " and the count.
    void show_lives(int lives) override;
    /// The score label: "score " and the score.
    void show_score(int score) override;

  private:
    void layout();
    void build_top_bar(GameObject* parent);
    void build_boards(GameObject* parent);

    FieldCamera field_camera_;
};

}  // namespace kb::bomber
