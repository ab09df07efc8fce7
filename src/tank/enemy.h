#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::tank {

/// An enemy tank: flashes into view, roams with random turns on whole units, turns at the field's edge and
/// at obstacles, fires at a steady rhythm, and takes power-ups. Kinds 1 to 3 need as many hits; one in
/// five is red and drops a power-up when first hit.
class enemy : public Behaviour {
  public:
    /// The first enemy created (no one reads it).
    static inline Instances<enemy> instances;

    std::string_view class_name() const override { return "enemy"; }
    void awake() override;
    /// Kind from the creation name, speed, firing interval, arrival shield.
    void start() override;
    /// Arrival, then (unless frozen) shield, blink, firing, turning, movement, bounds, obstacles; the boat.
    void update() override;
    /// Power-ups, player shells and obstacles, by the other object's name.
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// Its kind, and the hits it still takes: 1, 2 or 3.
    int nn = 1;
    /// A red enemy (one in five): hitting it puts a power-up on the field.
    bool red_skin = false;
    /// World units per second.
    float speed = 0.0f;
    /// The arrival animation is over and the tank drives.
    bool start_running = false;
    /// The arrival animation's frame.
    int sr_int = 9;
    /// The arrival shield: the player's shells do nothing while it is on.
    bool bat_tu_status = true;
    /// Seconds the tank has been driving, for the arrival shield (off after 0.5 s).
    float time_bat_tu = 0.0f;
    /// Colour blink phase.
    int skin = 0;
    /// Seconds into the colour blink (1 s a phase).
    float time_change_skin = 0.0f;
    /// Direction code: 0 up, 1 right, 2 down, 3 left.
    int huong_int = 2;
    /// The direction as a vector: its x part.
    int xx = 0;
    /// Its y part; the tank starts facing down.
    int yy = -1;
    /// Seconds until the next random turn.
    float time_to_change = 0.0f;
    /// Seconds since the last turn.
    float time_wait_change = 0.0f;
    /// A random turn is pending.
    bool wait_gen_huong = false;
    /// Where the tank was when the turn was asked for.
    Vec3 pos_pre;
    /// Seconds between two shots.
    float time_to_shoot = 0.0f;
    /// Seconds since the last shot (also the arrival animation's timer).
    float time_wait_shoot = 0.0f;
    /// The tank ran into an obstacle and is backing off it.
    bool executing_coli = false;
    /// That obstacle.
    Ref<GameObject> go_col;
    /// Half the obstacle's size (0.5 for bricks and stone, 1 for river and eagle).
    float col_size = 0.0f;
    /// Gun: its shells break bricks and stone in one hit.
    bool a_sung = false;
    /// Boat: the tank may drive over water.
    bool a_thuyen = false;
    /// The boat was just picked up.
    bool a_thuyen_start = false;
    /// The boat picture has been made.
    bool a_thuyen_start_0 = false;
    /// The boat picture under the tank.
    Ref<GameObject> go_thuyen;
    /// The tank sheet ("tank_sprite_1").
    std::string all_sprite;
    /// The object the enemy shells are placed under.
    Ref<GameObject> group_enemy_bullet;

    /// A new direction and a new turning time.
    void gen_huong();
    /// Sets the direction from the current one and r (1 to 3).
    void getxy(int r);
    /// Resolves a pending obstacle.
    void exe_col();

  private:
    void set_direction(int huong);
    void hit_by_shell();
    void set_colour(Color c);
};

}  // namespace kb::tank
