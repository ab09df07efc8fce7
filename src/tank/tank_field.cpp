/*
 * Geometry and object helpers shared by the tank game's moving parts. The grid functions keep
 * tanks on whole units and inside the field, `blocked_by_tank` tests a proposed step before it is
 * made, and the spawn helpers copy templates and name them. The facing functions turn the letters
 * "U", "D", "L" and "R" into rotations and vectors. Nothing here keeps state between calls.
 */
#include "tank/tank_field.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "session/dont_destroy_manager.h"

namespace kb::tank {

bool begins_with_br(std::string_view name) {
    return name.size() >= 2 && name[0] == 'b' && name[1] == 'r';
}

Vec3 round_xy(Vec3 p) {
    return {static_cast<float>(round_half_even(p.x)), static_cast<float>(round_half_even(p.y)), p.z};
}

bool crossed_grid_line(Vec3 a, Vec3 b) {
    // Leaving a whole unit downwards or leftwards counts at once: 5.0 to 4.9 changes the floor
    // from 5 to 4, while 5.0 to 5.1 does not.
    return std::floor(a.x) != std::floor(b.x) || std::floor(a.y) != std::floor(b.y);
}

bool keep_x_on_field(Vec3& p) {
    if (!(p.x < 1.0f || p.x > 25.0f))
        return false;
    p = Vec3{p.x < 1.0f ? 1.0f : 25.0f, static_cast<float>(round_half_even(p.y)), p.z};
    return true;
}

bool keep_y_on_field(Vec3& p) {
    if (!(p.y < 1.0f || p.y > 25.0f))
        return false;
    p = Vec3{static_cast<float>(round_half_even(p.x)), p.y < 1.0f ? 1.0f : 25.0f, p.z};
    return true;
}

GameObject* make_boat(Engine& engine, GameObject& tank, std::string name) {
    GameObject* boat = engine.instantiate("Prefabs/brick_snow");
    if (!boat)
        return nullptr;
    boat->set_name(std::move(name));
    if (boat->sprite()) {
        boat->sprite()->sheet = "tank_sprite_element";
        boat->sprite()->index = 8;
        boat->sprite()->order = -1;
    }
    // Parent first: the local values below are then measured from the tank, so the boat sits at
    // its centre.
    boat->set_parent(&tank, false);
    boat->local_position = Vec3{0.0f, 0.0f, 0.1f};
    boat->local_rotation = 0.0f;
    boat->local_scale = Vec3{1.0f, 1.0f, 1.0f};
    return boat;
}

GameObject* spawn(Engine& engine, std::string_view path, std::string name, Vec3 at, GameObject* parent) {
    GameObject* o = engine.instantiate(path, at, 0.0f, parent);
    if (o)
        o->set_name(std::move(name));
    return o;
}

GameObject* spawn_boom(Engine& engine, Vec3 at, std::string name) {
    GameObject* o = engine.instantiate("Prefabs/boom", at, 0.0f, nullptr);
    if (o && !name.empty())
        o->set_name(std::move(name));
    return o;
}

namespace {

bool closer_into(const GameObject& self, const GameObject& other, Vec3 from, Vec3 to) {
    if (&other == &self || other.is_destroyed() || !other.active_in_hierarchy())
        return false;
    Vec3 o = other.position();
    // Two tanks 2 units wide overlap only when both distances are below 2; exactly 2 is touching
    // and allowed.
    if (std::fabs(to.x - o.x) >= 2.0f || std::fabs(to.y - o.y) >= 2.0f)
        return false;
    float before = (from.x - o.x) * (from.x - o.x) + (from.y - o.y) * (from.y - o.y);
    float after = (to.x - o.x) * (to.x - o.x) + (to.y - o.y) * (to.y - o.y);
    // With the other tank 2 units ahead, a step of 0.1 gives 3.61 against 4 and is blocked; the
    // step back is not.
    return after < before;
}

}  // namespace

bool blocked_by_tank(const GameObject& self, Vec3 from, Vec3 to, const std::vector<Ref<GameObject>>& tanks,
                     const GameObject* also) {
    if (also && closer_into(self, *also, from, to))
        return true;
    for (const Ref<GameObject>& t : tanks) {
        // A reference whose object is gone gives null and is skipped, so the list may hold dead
        // tanks.
        if (const GameObject* o = t.get(); o && closer_into(self, *o, from, to))
            return true;
    }
    return false;
}

session::DontDestroy_manager* session_of(Engine& engine) {
    return session::session_of(engine, "tank");
}

float rotation_of(std::string_view facing) {
    if (facing == "D")
        return 180.0f;
    if (facing == "L")
        return 90.0f;
    if (facing == "R")
        return -90.0f;
    return 0.0f;
}

Vec2 vector_of(std::string_view facing) {
    if (facing == "U")
        return {0.0f, 1.0f};
    if (facing == "D")
        return {0.0f, -1.0f};
    if (facing == "L")
        return {-1.0f, 0.0f};
    if (facing == "R")
        return {1.0f, 0.0f};
    return {};
}

}  // namespace kb::tank
