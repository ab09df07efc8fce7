#pragma once

#include <string>

#include "bomber/grid.h"
#include "bomber/round_state.h"
#include "kit/pad_size.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::bomber {

/// The round manager of the single-player bomber: holds the bomb capacity, blast length and live bombs,
/// runs the 300 s clock, watches the lives, offers the rewarded life, shows the win, game-over and
/// settings boards, toggles sound, shakes the camera when an enemy is hit, and lays out the screen. The
/// shared round fields and rules (bom_max .. sound_icon) come from `RoundState`.
class GamePlay_manager_bomb_new : public Behaviour, public RoundState {
  public:
    /// The round manager of the current round.
    static inline Instances<GamePlay_manager_bomb_new> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;
    static constexpr float h_joy_ini = 212.0f;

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
    // Layout.
    /// Screen width in pixels.
    float wid = 0.0f;
    /// Screen height in pixels.
    float hei = 0.0f;
    /// The direction pad's size in pixels (stored under "x_root").
    float x_root = 0.0f;
    /// The direction pad and the bomb button.
    Ref<GameObject> go_joystick, go_putBomb;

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
    void resize_joystick();

    /// The lives label: "Left " and the count.
    void show_lives(int lives) override;
    /// The score label: "score " and the score.
    void show_score(int score) override;

    /// Camera size (half the visible height, in cells) for a screen of `w` by `h` pixels.
    static float camera_size(float w, float h);

  private:
    void layout();
    void build_top_bar(GameObject* parent);
    void build_controls(float camera_half_height);
    void build_boards(GameObject* parent);
    void apply_joystick();
    /// The pad-size limits: a fifth to three fifths of the screen height, in steps of a hundredth.
    kit::PadSize pad_size() const;
};

}  // namespace kb::bomber
