#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bomber/field_camera.h"
#include "bomber/grid.h"
#include "bomber/round_state.h"
#include "kit/board.h"
#include "kit/pad_layout.h"
#include "kit/top_bar.h"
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
    /// Where the settings board's volume and touch-controls buttons sit, their size and font.
    struct DeviceRows {
        Vec2 volume_at;
        Vec2 touch_at;
        Vec2 size;
        int font = 0;
    };

    /// Builds and places the round's controls and boards and fits the camera, for the screen's size.
    void layout();
    /// The same placement again for a new screen size, on what `layout` built.
    void relayout_round();
    /// The top bar, the boards and the settings board's device rows for a screen `wid` x `hei`.
    std::vector<kit::TopBarItem> top_bar();
    std::vector<std::pair<Ref<GameObject>*, kit::Board>> boards();
    DeviceRows device_rows() const;
    void build_boards(GameObject* parent);

    FieldCamera field_camera_;
};

}  // namespace kb::bomber
