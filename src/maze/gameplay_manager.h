#pragma once

#include <string>

#include "bomber/field_camera.h"
#include "bomber/grid.h"
#include "bomber/round_state.h"
#include "kit/pad_layout.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::maze {

/// The three maze modes; the scene tells the manager which one it plays.
enum class MazeMode {
    classic,  ///< "Bando_Play" from the main menu or a maze mode
    fresh,    ///< "Bando_Play_new": the trail, no bombs
    conti,    ///< "Bando_Play_conti": the classic rules
};

/// Runs one game of a maze mode: the bomber round's shared values, clock, lives, rewarded life, boards,
/// sound and camera shake (bom_max .. sound_icon, from `RoundState`), plus the three skins, the pillar
/// switch, the companion and the remote full-mode check. The scene builds its boards, labels and
/// buttons; the manager places the pad and the bomb button (wid .. go_putBomb, from `PadLayout`) and fits
/// the field beside them.
class GamePlay_manager : public Behaviour, public bomber::RoundState, public kit::PadLayout {
  public:
    static inline Instances<GamePlay_manager> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "GamePlay_manager"; }
    /// Time scale 1, registers the instance, a full clock.
    void awake() override;
    /// Starts the remote switch check without full mode, shows the mode's buttons and the labels, reads
    /// the stored power-ups.
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The mode the scene plays (set by the scene).
    MazeMode mode = MazeMode::classic;

    Ref<GameObject> score;
    /// True in the new mode: the trail player and the new-mode bricks. The continue mode plays the
    /// classic rules.
    bool is_new_mode = false;
    /// The remote switch granted full mode during this game: the next win or game over returns to the
    /// main menu, after its end board has shown for `kEndBoardSeconds` (or until a press).
    bool check_full_mode = false;
    /// Seconds the end board of a game granted full mode shows before the main menu: long enough to read.
    static constexpr float kEndBoardSeconds = 2.0f;
    int man_woman = 1;  ///< skin in use, 0 to 2
    /// Raised for 3 frames after a skin change, so that the enemies follow it.
    bool change_sprite = false;
    int frame_count_change_sprite = 0;
    Ref<GameObject> man_woman_btn, man_woman_txt;
    bool hide_border = false;  ///< the inner stone pillars are hidden
    Ref<GameObject> hide_border_btn, hide_border_txt;
    bool player_team_status = false;  ///< the companion plays
    Ref<GameObject> player_team, header_team;

    // Button handlers.
    void _Restart();
    void _newGame();
    void _GoMainMenu();
    void _GoBando();
    void _Pause() { _Setting(); }
    void _Setting();
    void _Resume();
    void _Mute_isON();
    void _Reward_Help();
    void _Reward_Help_NO();
    void _Reward_Help_watch_full();
    void _player_SetDefault();
    void _Change_sprite();
    void _Hide_show_border();
    void player_team_click();
    /// The pad-size buttons.
    void zoom_big();
    void zoom_small();
    void _MakeInstance() { instances.make(this); }

    /// The lives label: "Left " and the count.
    void show_lives(int lives) override;
    /// The score label: the bare number.
    void show_score(int score) override;

    /// True while the player's controls act: no board is up, the game is not frozen and the round was not
    /// lost by time.
    bool takes_input() const;

  private:
    /// Fits the view so the whole field shows in the room the shown controls leave.
    void fit_camera();
    void start_switch_check();
    /// Once the switch has granted full mode, the end board being shown now leads to the main menu
    /// (never while a rewarded advert is awaited); true while that is under way.
    bool leave_for_main_menu();
    /// The way to the main menu: after `kEndBoardSeconds` of real time, or at a touch or click (a button
    /// of the board that loads a scene in that frame goes first).
    void main_menu_step();

    bool menu_jump_ = false;  // the shown end board leads to the main menu
    float menu_wait_ = 0.0f;  // real seconds it has shown
    void reload_mode();

    bomber::FieldCamera field_camera_;
};

}  // namespace kb::maze
