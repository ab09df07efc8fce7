#pragma once

#include <string>

#include "bomber/camera_shake.h"
#include "bomber/field_camera.h"
#include "kit/pad_size.h"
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
/// is built, gives up when player 2 finds no player 1, and turns a result into the end board "YOU WIN" or
/// "YOU LOOSE". The players' controllers reach it through `instances`.
class GamePlay_multi : public Behaviour {
  public:
    static inline Instances<GamePlay_multi> instances;
    static constexpr int rows = 10;
    static constexpr int cols = 16;
    /// The joystick's design size in pixels.
    static constexpr float kJoystickDesignSize = 212.0f;

    std::string_view class_name() const override { return "GamePlay_multi"; }
    /// Time scale 1 and a full countdown.
    void awake() override;
    /// Builds the match screen.
    void start() override;
    /// Give-up, map built, results, shake, time labels, in this order.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    bool start_game = false;      ///< player 1's play has begun (set when player 1's map is built)
    bool gen_finish = false;      ///< a map was just built on this device (consumed here)
    bool game_finish = false;     ///< the end board is shown; every battle controller stops
    bool is_player_2 = false;     ///< this is player 2's scene
    bool no_player_1 = false;     ///< player 2 gave up waiting for a map
    float time_no_player = 0.0f;  ///< seconds since giving up
    std::string p1_win_or_loose;  ///< "win" or "loose" once player 1's controller has decided
    std::string p2_win_or_loose;  ///< "win" or "loose" once player 2's controller has decided
    int player_1_bom_max = 2;     ///< bombs player 1 may have lying at once
    int player_2_bom_max = 2;
    int player_1_bom_dai = 1;  ///< blast length of player 1's bombs, in cells
    int player_2_bom_dai = 1;
    int player_1_bomb_count = 0;  ///< player 1's bombs now lying on this device
    int player_2_bomb_count = 0;
    bool chaos_status = false;       ///< a screen shake is running
    float time_play = 0.0f;          ///< seconds since the scene opened
    float time_remain_int = 300.0f;  ///< the optional countdown, seconds
    bool time_countdown = false;     ///< runs the countdown in `time_txt` (no battle scene sets it)
    float x_root = 0.0f;             ///< joystick size in pixels
    float h_joy_ini = kJoystickDesignSize;
    float wid = 0.0f;  ///< screen width, pixels
    float hei = 0.0f;  ///< screen height, pixels

    /// Shake state: frame_chaos, chaos_z, left_right_chaos.
    bomber::CameraShake shake;

    Ref<GameObject> level_txt;  ///< the scene's level label (may be missing)
    Ref<GameObject> time_txt;   ///< the scene's countdown label (may be missing)
    Ref<GameObject> speaker, btn_level, btn_time, go_finish, go_win_loose, go_select_level, go_loading,
        go_pause_board, joystick;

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

    /// The time label's text for `seconds`: whole minutes, ":", whole seconds without a leading zero.
    static std::string clock_text(float seconds);

  private:
    void _MakeInstance() { instances.make(this); }
    void show_result(const std::string& result, bool hide_select_level);
    void place_joystick();
    /// The joystick's size limits: 0.2 H to 0.6 H in steps of 0.01 H.
    kit::PadSize pad_size() const;
    bool gave_up_shown_ = false;
    Ref<GameObject> loading_text_;  // the waiting board's text
    bomber::FieldCamera field_camera_;
};

}  // namespace kb::battle
