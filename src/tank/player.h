#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"
#include "tank/enemy_waves.h"
#include "tank/tank_motion.h"
#include "tank/tank_round.h"
#include "tank/tank_screen.h"

namespace kb {
class GameObject;
}

namespace kb::tank {

/// The player's tank (the scene object "player") and the round it plays. The tank itself carries its
/// shield, freeze and power-ups; it is composed of its driving and firing (`TankMotion`), the enemy waves
/// (`EnemyWaves`), the screen and counters (`TankScreen`) and the round's boards (`TankRound`).
class player : public Behaviour, public TankMotion, public EnemyWaves, public TankScreen, public TankRound {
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

    // What the tank carries.
    /// Stars collected (0 to 3): each shows a stronger tank and lets one more shell fly at once.
    int so_luong_sao = 0;
    /// The gun power-up: the tank's shells also break stone.
    bool a_sung = false;
    /// The boat power-up: the tank may drive over water.
    bool a_thuyen = false;
    /// The boat picture under the tank.
    Ref<GameObject> go_thuyen;
    /// The shield is up: enemy shells do no harm.
    bool bat_tu_status = true;
    /// Seconds the shield has been up.
    float time_bat_tu = 0.0f;
    /// How long the shield lasts: 5 s, or 10 s from the power-up.
    float max_time_bat_tu = 5.0f;
    /// Seconds since the shield picture last flickered.
    float time_bat_tu_tmp = 0.0f;
    /// Which of the shield's two pictures shows.
    int bat_tu_sprite = 0;
    /// The shield picture around the tank.
    Ref<GameObject> go_bat_tu;
    /// The freeze power-up: enemy tanks stand still and do not fire.
    bool a_khoa = false;
    /// Seconds the freeze has lasted.
    float time_khoa = 0.0f;
    /// How long the freeze lasts.
    float max_time_khoa = 10.0f;
    /// The spade power-up was taken: the castle builder turns the castle wall to stone for a while.
    bool a_xeng = false;
    /// Lives left.
    int life_int = 3;
    /// The tank's shells also clear grass.
    bool shoot_grass = false;
    /// A power-up has appeared on the field.
    bool new_award = false;
    /// The latest power-up on the field (an older one goes when a new one appears).
    Ref<GameObject> go_award;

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
    /// Shows `so_luong_enemy` on the enemy counter; the map builder calls it once the level's count is set
    /// (the counter is blank before), the waves at every arrival.
    void show_enemy_count();

  private:
    /// The round may run: it is not over and a life is left.
    bool may_run() const;
    void pick_up(const std::string& name);
    void hit_by_enemy_shell();
    void shield_on(float seconds);
    void layout();
    /// Places what `layout` built again for the screen's size now, the pad kept within its limits there.
    void relayout_round();
    void restore_after_reward();
    /// The board buttons, calling this tank's button operations while it lives.
    Buttons buttons();
};

}  // namespace kb::tank
