#pragma once

#include <string>
#include <vector>

#include "kit/pad_size.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::tank {

/// The player's tank (the scene object "player") and the round it plays: movement on whole units with a
/// queued turn, firing, shield, freeze, power-ups, and the screen layout, enemy waves, win and loss boards
/// and the rewarded extra life.
class player : public Behaviour {
  public:
    static constexpr int rows = 13;
    static constexpr int cols = 13;
    /// The tank of the current scene.
    static inline Instances<player> instances;

    std::string_view class_name() const override { return "player"; }
    /// Becomes `instances` when that is empty.
    void awake() override;
    /// Round start: carried values, layout, shield and boat pictures, boards.
    void start() override;
    /// The round loop.
    void update() override;
    /// Blocking tiles, power-up pickups and enemy shells, by the other object's name.
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    // The tank.
    float speed = 0.0f;
    std::string move_kind = "no";
    std::string move_kind_wait = "no";
    std::string bullet_direction = "U";
    bool press_status = false;
    bool first_step = false;
    float time_first_step = 0.0f;
    bool shoot_status = false;
    int total_bullet = 0;
    int max_bullet = 1;
    float time_bullet = 0.0f;
    float time_wait_next_bullet = 0.2f;
    std::string audio_shoot;
    int so_luong_sao = 0;
    bool a_sung = false;
    bool a_thuyen = false;
    Ref<GameObject> go_thuyen;
    bool bat_tu_status = true;
    float time_bat_tu = 0.0f;
    float max_time_bat_tu = 5.0f;
    float time_bat_tu_tmp = 0.0f;
    int bat_tu_sprite = 0;
    Ref<GameObject> go_bat_tu;
    bool a_khoa = false;
    float time_khoa = 0.0f;
    float max_time_khoa = 10.0f;
    bool a_xeng = false;
    int life_int = 3;
    bool shoot_grass = false;
    int wait_to_start = 0;
    bool new_award = false;
    Ref<GameObject> go_award;

    // The screen and the round.
    int level = 0;
    float hei = 0.0f;
    float wid = 0.0f;
    float m_orth = 13.2f;
    float joystick_free = 0.0f;
    float x_root = 0.0f;
    Ref<GameObject> left, right, up, down;
    Ref<GameObject> go_sound, pause_board, enemy_txt, life_txt, level_txt, go_reward, go_game_over,
        go_game_win;
    std::string list_sprite_ele;
    std::vector<Ref<GameObject>> list_enemy;
    Ref<GameObject> group_enemy;
    int so_luong_enemy = 20;
    int total_enemy = 20;
    int stt_gen_enemy = 0;
    float time_gen_enemy = 0.0f;
    float time_wait_gen_enemy = 0.0f;
    bool gen_3_enemy_first = false;
    bool check_finish = false;
    bool finish_status = false;
    float time_win = 0.0f;
    bool display_reward = false;
    bool game_over = false;
    bool eagle_is_shooted = false;

    // Controls.
    void press_UP();
    void press_Down();
    void press_Left();
    void press_Right();
    void release_all();
    void press_shooting();
    void release_shooting();
    /// Turns the tank to face `move_kind`.
    void player_chuyen_huong();
    /// Movement, firing and shield, run by the round loop once the map is built.
    void f_move();
    void shoot();
    void f_bat_tu();

    // Buttons.
    void sound_on_off();
    void pause_clicked();
    void play_continue();
    void zoom_big();
    void zoom_small();
    void resize_joystick();
    void f_home();
    void game_over_replay_Clicked();
    void ban_do_Clicked();
    void game_win_next_Clicked();
    void reward_ok_Clicked();
    void reward_cancel_Clicked();
    /// Creates one enemy at the next of the three spawn points.
    void f_gen_enemy();

  private:
    void press_direction(const std::string& x);
    void pick_up(const std::string& name);
    void hit_by_enemy_shell();
    void shield_on(float seconds);
    void layout();
    void layout_pad();
    void build_boards();
    void restore_after_reward();
    /// The pad-size limits: from a fifth of the screen height (or half the free corner, if smaller) to
    /// two fifths (or half the free corner, if larger), in steps of a hundredth of the height.
    kit::PadSize pad_size() const;

    Ref<GameObject> canvas_;
    float d_ = 0.0f;  ///< pixels per world unit
    float r_panel_ = 0.0f;
};

}  // namespace kb::tank
