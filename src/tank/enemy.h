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

    int nn = 1;
    bool red_skin = false;
    float speed = 0.0f;
    bool start_running = false;
    int sr_int = 9;
    bool bat_tu_status = true;
    float time_bat_tu = 0.0f;
    int skin = 0;
    float time_change_skin = 0.0f;
    int huong_int = 2;
    int xx = 0;
    int yy = -1;
    float time_to_change = 0.0f;
    float time_wait_change = 0.0f;
    bool wait_gen_huong = false;
    Vec3 pos_pre;
    float time_to_shoot = 0.0f;
    float time_wait_shoot = 0.0f;
    bool executing_coli = false;
    Ref<GameObject> go_col;
    float col_size = 0.0f;
    bool a_sung = false;
    bool a_thuyen = false;
    bool a_thuyen_start = false;
    bool a_thuyen_start_0 = false;
    Ref<GameObject> go_thuyen;
    std::string all_sprite;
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
