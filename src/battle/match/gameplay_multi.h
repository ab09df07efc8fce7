#pragma once

#include <string>
#include <vector>

#include "bomber/field_camera.h"
#include "bomber/round_state.h"
#include "kit/board.h"
#include "kit/pad_layout.h"
#include "kit/top_bar.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::battle {

/// The match manager of both battle match scenes ("play_multi" for player 1, "play_multi_2" for player
/// 2): builds the match screen, holds what the battle's other controllers share (bomb limits and counts,
/// start and end flags, the two results, the screen shake), shows "Waiting Player" until this device's map
/// is built, gives up when a first match finds no other player, and turns a result into the end board "YOU
/// WIN" or "YOU LOOSE". The round fields it shares with the bomber (start_game, the clock, the shake) come
/// from `RoundState`, the pad and bomb button (wid .. go_putBomb) from `PadLayout`.
class GamePlay_multi : public Behaviour, public bomber::RoundState, public kit::PadLayout {
  public:
    static inline Instances<GamePlay_multi> instances;
    static constexpr int rows = 10;
    static constexpr int cols = 16;

    std::string_view class_name() const override { return "GamePlay_multi"; }
    /// Time scale 1 and a full countdown.
    void awake() override;
    /// Builds the match screen.
    void start() override;
    /// Give-up, map built, results, shake, time labels, in this order.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    // `start_game`: player 1's play has begun (set when player 1's map is built).
    bool gen_finish = false;      ///< a map was just built on this device (consumed here)
    bool game_finish = false;     ///< the end board is shown; every battle controller stops
    bool is_player_2 = false;     ///< this is player 2's scene
    bool no_player_1 = false;     ///< this device gave up waiting for the other player (back to the lobby)
    float time_no_player = 0.0f;  ///< seconds since giving up
    std::string p1_win_or_loose;  ///< "win" or "loose" once player 1's controller has decided
    std::string p2_win_or_loose;  ///< "win" or "loose" once player 2's controller has decided
    int player_1_bom_max = 2;     ///< bombs player 1 may have lying at once
    int player_2_bom_max = 2;
    int player_1_bom_dai = 1;  ///< blast length of player 1's bombs, in cells
    int player_2_bom_dai = 1;
    int player_1_bomb_count = 0;  ///< player 1's bombs now lying on this device
    int player_2_bomb_count = 0;
    float time_play = 0.0f;  ///< seconds since the scene opened
    // `time_countdown` runs the countdown in `time_txt` (no battle scene sets it).

    Ref<GameObject> speaker, btn_level, btn_time, go_finish, go_win_loose, go_select_level, go_loading,
        go_pause_board;

    // Buttons.
    void f_pause();
    void f_cancel();
    void f_go_home();
    /// This device's own match scene again, with the same battle prefix.
    void f_restart();
    void f_select_level();
    void zoom_big();
    void zoom_small();
    /// The sound toggle ("speaker").
    void f_sound();
    /// Loads "Bando_Play" (nothing in the battle calls it).
    void _Restart();

    /// The battle shows neither lives nor a score.
    void show_lives(int) override {}
    void show_score(int) override {}

    /// The time label's text for `seconds`: whole minutes, ":", whole seconds without a leading zero.
    static std::string clock_text(float seconds);

  private:
    /// The match's boards and the pause board's device rows for a screen W x H.
    struct Boards {
        kit::Board finish, loading, pause;
        Vec2 volume_at, touch_at, device_size;
        int font = 0;
    };
    /// The top bar (speaker, level, time, the pad-size buttons, pause) for a screen W x H.
    std::vector<kit::TopBarItem> top_bar(float W, float H);
    Boards boards(float W, float H);
    /// Places what `start` built again for a screen W x H, the pad kept within its limits there, and fits
    /// the camera around it.
    void relayout_round(float W, float H);
    void _MakeInstance() { instances.make(this); }
    void show_result(const std::string& result, bool hide_select_level);
    /// Loads `scene`, after the interstitial advert a shown result still owes.
    void leave_for(std::string_view scene);
    bool gave_up_shown_ = false;
    bool advert_owed_ = false;      // a result was shown and its advert not yet
    Ref<GameObject> loading_text_;  // the waiting board's text
    bomber::FieldCamera field_camera_;
};

}  // namespace kb::battle
