/*
 * Drives one enemy tank from arrival to destruction. `start` draws its kind, speed and firing
 * interval; `update` first plays the arrival frames, then runs shield, colour, firing, turning,
 * movement and obstacles in that order. A contact only records an obstacle, and `update` resolves
 * it through `exe_col` after the move. The player's `a_khoa` holds back all but the arrival and
 * the boat picture. The tank uses `list_enemy` on `player` to avoid other tanks and takes itself
 * off it when shot down.
 */
#include "tank/enemy.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "tank/gen_stone.h"
#include "tank/player.h"
#include "tank/tank_field.h"

namespace kb::tank {

namespace {

constexpr Color kRed{0.8f, 0.2f, 0.0f, 1.0f};
constexpr Color kYellow{0.8f, 0.8f, 0.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Unit step in x and y, and the turn in degrees that points the picture that way; up is the
// unrotated pose.
struct Heading {
    int xx;
    int yy;
    float rotation;
};
// By `huong_int`: 0 up, 1 left, 2 down, 3 right.
constexpr Heading kHeadings[4] = {{0, 1, 0.0f}, {-1, 0, 90.0f}, {0, -1, 180.0f}, {1, 0, -90.0f}};

}  // namespace

void enemy::awake() {
    instances.make(this);
}

void enemy::start() {
    Engine& e = engine();
    session::DontDestroy_manager* s = session::session_of(e, "tank");
    const int session_level = s ? s->level : 1;
    red_skin = e.random().range(0, 5) == 1;
    sr_int = 9;
    // Higher levels fire sooner: at level 50 the interval is 1.3 to 1.5 s, and it never goes under
    // 0.6 s.
    time_to_shoot = std::max(e.random().range(1.8f, 2.0f) - 0.01f * static_cast<float>(session_level), 0.6f);
    time_to_change = static_cast<float>(e.random().range(2, 10));
    set_direction(2);
    // Wave names start at "0", which counts as kind 1; the number has to be read before the rename
    // to "enemy".
    nn = parse_int(game_object().name());
    if (nn == 0)
        nn = 1;
    game_object().set_name("enemy");
    const gen_stone* builder = gen_stone::instances.get();
    const player* p = player::instances.get();
    speed = builder ? builder->enemy_speed : 0.0f;
    // A map speed under 2 gives way to a formula: kind 2 at player level 10 gets 0.6 + 1 + 0.2 =
    // 1.8, then 3.24 through the factor below.
    if (speed < 2.0f)
        speed = static_cast<float>(nn) * 0.3f + 1.0f + 0.02f * static_cast<float>(p ? p->level : 1);
    speed = std::min(speed, 6.0f);
    // Kind 2 is the fast one and has its own cap, applied after the common cap of 6: 6 * 1.8 =
    // 10.8 becomes 10.
    if (nn == 2)
        speed = std::min(speed * 1.8f, 10.0f);
    all_sprite = "tank_sprite_1";
    group_enemy_bullet = e.find_any("group_enemy_bullet");
    bat_tu_status = true;
}

// Keeps code, vector and rotation in step; `huong` is used as an index, so it must be 0 to 3.
void enemy::set_direction(int huong) {
    huong_int = huong;
    xx = kHeadings[huong].xx;
    yy = kHeadings[huong].yy;
    game_object().set_rotation(kHeadings[huong].rotation);
}

void enemy::set_colour(Color c) {
    if (SpriteRenderer* sr = game_object().sprite())
        sr->color = c;
}

void enemy::update() {
    Engine& e = engine();
    GameObject& go = game_object();
    const float dt = delta_time();
    if (!start_running) {
        // This timer is shared with firing. It is zeroed on the last arrival step, so the wait for
        // the first shot starts there.
        time_wait_shoot += dt;
        if (time_wait_shoot > 0.15f) {
            time_wait_shoot = 0.0f;
            ++sr_int;
            // Frames 10, 11 and 12 play; the fourth step shows the kind's own picture, 5 for kind
            // 1 up to 7 for kind 3.
            if (sr_int < 13) {
                if (go.sprite())
                    go.sprite()->index = sr_int;
            } else {
                if (go.sprite())
                    go.sprite()->index = nn + 4;
                if (red_skin)
                    set_colour(kRed);
                start_running = true;
            }
        }
    }
    player* p = player::instances.get();
    const bool frozen = p && p->a_khoa;
    if (start_running && !frozen) {
        // Arrival shield and colour blink.
        time_bat_tu += dt;
        if (time_bat_tu > 0.5f)
            bat_tu_status = false;
        time_change_skin += dt;
        if (time_change_skin > 1.0f) {
            time_change_skin = 0.0f;
            if (skin == 1) {
                set_colour(red_skin ? kRed : kYellow);
                skin = 0;
            } else {
                set_colour(kWhite);
                skin = 1;
            }
        }
        // Firing.
        time_wait_shoot += dt;
        if (time_wait_shoot > time_to_shoot) {
            time_wait_shoot = 0.0f;
            Vec3 at = go.position();
            // The shell's name tells it where to fly and whether it has the gun: "1_sung" goes
            // left and breaks stone.
            spawn(e, "Prefabs/bullet_enemy", std::to_string(huong_int) + (a_sung ? "_sung" : ""),
                  Vec3{at.x, at.y, at.z - 1.0f}, group_enemy_bullet.get());
        }
        // Random turning, settled on a whole unit.
        time_wait_change += dt;
        Vec3 here = go.position();
        // A due turn waits until the tank crosses a grid line from where the turn was asked for,
        // then snaps to whole units, which keeps it lined up with the tiles.
        if (wait_gen_huong && crossed_grid_line(here, pos_pre)) {
            go.set_position(round_xy(here));
            gen_huong();
            wait_gen_huong = false;
            time_wait_change = 0.0f;
            time_to_change = static_cast<float>(e.random().range(2, 10));
        }
        if (time_wait_change > time_to_change) {
            time_wait_change = 0.0f;
            wait_gen_huong = true;
            pos_pre = go.position();
        }
        // Movement; another tank in the way counts as an obstacle and makes it turn.
        const Vec3 p0 = go.position();
        Vec3 p1 = move_towards(p0, Vec3{p0.x + static_cast<float>(xx), p0.y + static_cast<float>(yy), p0.z},
                               speed * dt);
        // Without a player there is no tank list to test, so the move goes ahead unchecked.
        if (p && blocked_by_tank(go, p0, p1, p->list_enemy, &p->game_object())) {
            gen_huong();
        } else {
            go.set_position(p1);
        }
        // Field bounds, then obstacles.
        Vec3 q = go.position();
        if (keep_x_on_field(q)) {
            go.set_position(q);
            gen_huong();
        }
        q = go.position();
        if (keep_y_on_field(q)) {
            go.set_position(q);
            gen_huong();
        }
        if (executing_coli)
            exe_col();
    }
    // The boat picture.
    if (a_thuyen_start) {
        // A one-shot request set by the contact. The picture is made for the first boat only;
        // later ones show the same object again.
        a_thuyen_start = false;
        a_thuyen = true;
        if (!a_thuyen_start_0) {
            a_thuyen_start_0 = true;
            go_thuyen = make_boat(e, go, "enemy_thuyen");
        }
        if (GameObject* boat = go_thuyen.get())
            boat->set_active(true);
    }
    if (!a_thuyen) {
        if (GameObject* boat = go_thuyen.get())
            boat->set_active(false);
    }
}

void enemy::gen_huong() {
    getxy(engine().random().range(1, 4));
    time_to_change = engine().random().range(3.1f, 14.0f);
}

void enemy::getxy(int r) {
    // n counts clockwise from up: 0 up, 1 right, 2 down, 3 left.
    constexpr int kByClockwise[4] = {0, 3, 2, 1};
    // Adding 4 and taking the remainder again keeps the index in 0 to 3 even for a negative sum.
    // Facing left (1) with r = 1 gives n = 2, which is down.
    const int n = ((r + huong_int) % 4 + 4) % 4;
    set_direction(kByClockwise[n]);
}

// Sets the tank back to where it just touches the obstacle: half the tank (1) plus half the
// obstacle (`col_size`) between centres. Driving up at a brick centred on y = 10.5, it is placed
// at 10.5 - 1 - 0.5 = 9 once it is past 8.9. Until then the obstacle stays pending for the next
// frame.
void enemy::exe_col() {
    GameObject* obstacle = go_col.get();
    if (!obstacle || obstacle->is_destroyed()) {
        executing_coli = false;
        return;
    }
    GameObject& go = game_object();
    const Vec3 o = obstacle->position();
    const float s = col_size;
    Vec3 p = go.position();
    bool placed = false;
    switch (huong_int) {
        case 0:
            if (p.y > o.y - 1.0f - s - 0.1f) {
                p.y = o.y - 1.0f - s;
                placed = true;
            }
            break;
        case 1:
            if (p.x < o.x + 1.0f + s + 0.1f) {
                p.x = o.x + 1.0f + s;
                placed = true;
            }
            break;
        case 2:
            if (p.y < o.y + 1.0f + s + 0.1f) {
                p.y = o.y + 1.0f + s;
                placed = true;
            }
            break;
        default:
            if (p.x > o.x - 1.0f - s - 0.1f) {
                p.x = o.x - 1.0f - s;
                placed = true;
            }
            break;
    }
    if (placed) {
        go.set_position(p);
        gen_huong();
        executing_coli = false;
    }
}

void enemy::on_contact_begin(GameObject& other) {
    if (game_object().is_destroyed())
        return;
    const std::string& name = other.name();
    if (name == "award_sung") {
        a_sung = true;
    } else if (name == "award_xeng") {
        if (gen_stone* builder = gen_stone::instances.get())
            builder->a_xeng_enemy = true;
    } else if (name == "award_mang") {
        ++nn;
    } else if (name == "award_thuyen") {
        a_thuyen_start = true;
    } else if (name == "bullet" && !bat_tu_status) {
        hit_by_shell();
        // The shell may have destroyed this tank, and then no obstacle is recorded for it.
        if (game_object().is_destroyed())
            return;
    }
    // One obstacle at a time: the recorded one has to be resolved before another is taken.
    if (executing_coli)
        return;
    if (begins_with_br(name) || name == "stone") {
        executing_coli = true;
        col_size = 0.5f;
        go_col = &other;
    } else if ((name == "river" && !a_thuyen) || name == "eagle") {
        executing_coli = true;
        col_size = 1.0f;
        go_col = &other;
    }
}

void enemy::hit_by_shell() {
    Engine& e = engine();
    a_sung = false;
    a_thuyen = false;
    player* p = player::instances.get();
    // A red tank's first hit only costs its colour and drops the power-up; `nn` is untouched, so a
    // red kind 2 takes three hits.
    if (red_skin) {
        red_skin = false;
        const float x = static_cast<float>(e.random().range(1, 25));
        const float y = static_cast<float>(e.random().range(1, 25));
        const int kind = e.random().range(0, 8);
        GameObject* award = spawn(e, "Prefabs/award", std::to_string(kind), Vec3{x, y, -1.0f});
        if (award && award->sprite()) {
            award->sprite()->sheet = "tank_sprite_element";
            award->sprite()->index = kind;
        }
        if (p) {
            p->new_award = true;
            if (GameObject* old = p->go_award.get())
                e.destroy(*old);
            p->go_award = award;
        }
        return;
    }
    const int before = nn;
    --nn;
    if (before == 1) {
        spawn_boom(e, game_object().position(), "boom_sound");
        if (p) {
            // Taken off the list before destruction; `check_finish` then asks for a win check.
            std::erase_if(p->list_enemy,
                          [this](const Ref<GameObject>& r) { return r.get() == &game_object(); });
            p->check_finish = true;
        }
        e.destroy(game_object());
    }
}

void enemy::write_state(nlohmann::json& out) const {
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
    KB_STATE_FIELDS(out, nn, red_skin, speed, start_running, sr_int, bat_tu_status, time_bat_tu, skin,
                    time_change_skin, huong_int, xx, yy, time_to_change, time_wait_change, wait_gen_huong,
                    pos_pre, time_to_shoot, time_wait_shoot, executing_coli, session::name_or_null(go_col),
                    col_size, a_sung, a_thuyen, a_thuyen_start, a_thuyen_start_0,
                    session::name_or_null(go_thuyen), all_sprite, session::name_or_null(group_enemy_bullet));
}

}  // namespace kb::tank
