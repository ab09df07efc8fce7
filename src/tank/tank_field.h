#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/life_token.h"
#include "platform/core/math.h"
#include "session/session_access.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::session {
class DontDestroy_manager;
}

namespace kb::tank {

/// Edge of the field in world units: the field covers 0 to 26 on both axes.
inline constexpr float kFieldSize = 26.0f;
/// Where the player's tank comes back after losing a life, and where it starts.
inline constexpr Vec3 kRespawn{9.0f, 1.0f, 1.0f};

/// True for every brick name ("brick", "brick-1", "brick-castle", "brick-castle-1"): the name begins with
/// "br". A name shorter than two characters never does.
bool begins_with_br(std::string_view name);

/// Rounds x and y to whole units (halves to even), keeping z.
Vec3 round_xy(Vec3 p);

/// True when the floor of x or of y differs between the two points (a grid line lies between them).
bool crossed_grid_line(Vec3 a, Vec3 b);

/// Puts a tank centre that left the field (1 to 25 on both axes) back on its edge, on one axis at a time:
/// x to 1 or 25 with y rounded to a whole unit, or y to 1 or 25 with x rounded. True when it moved it.
bool keep_x_on_field(Vec3& p);
bool keep_y_on_field(Vec3& p);

/// The boat picture a tank shows on water: a child of `tank` named `name`, drawn under it.
GameObject* make_boat(Engine& engine, GameObject& tank, std::string name);

/// Copies the template at `path`, names it, places it at the world position `at` and puts it under
/// `parent` (null: a root). Null, with a log line from the engine, when the template is missing.
GameObject* spawn(Engine& engine, std::string_view path, std::string name, Vec3 at,
                  GameObject* parent = nullptr);

/// An explosion from "Prefabs/boom" at `at`: named "boom_sound" (loud), "boom_no_sound" (silent), or left
/// with the template's name when `name` is empty (the silent explosion of a lost life).
GameObject* spawn_boom(Engine& engine, Vec3 at, std::string name);

/// Tanks (2 by 2) do not drive through each other: true when putting `self` at `to` would make it overlap
/// another tank of `tanks` while coming closer to it than it was at `from`. A tank that already overlaps
/// another (a spawn point taken) may still move away.
bool blocked_by_tank(const GameObject& self, Vec3 from, Vec3 to, const std::vector<Ref<GameObject>>& tanks,
                     const GameObject* also = nullptr);

/// The session object as `session::session_of` gives it, naming the tank game in the log line.
session::DontDestroy_manager* session_of(Engine& engine);

/// Stored preferences, shared with the other games.
using session::pref_int;
using session::pref_real;
using session::set_pref_int;
using session::set_pref_real;

/// The rotation about the view axis for the four facings: "U" 0, "D" 180, "L" 90, "R" -90.
float rotation_of(std::string_view facing);
/// The unit vector of a facing ("U" +y, "D" -y, "L" -x, "R" +x); zero for "no".
Vec2 vector_of(std::string_view facing);

}  // namespace kb::tank
