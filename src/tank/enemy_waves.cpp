/*
 * Feeds enemy tanks into the round and keeps the list of those on the field. After `start_waves`
 * sets the counts, `first_wave` brings three at once and `wave_step` adds one whenever its timer
 * runs out. New tanks go into `list_enemy`, which `waves_cleared` prunes and the mine and castle
 * helpers walk.
 */
#include "tank/enemy_waves.h"

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/state_names.h"
#include "tank/tank_field.h"

namespace kb::tank {

void EnemyWaves::start_waves(int level) {
    so_luong_enemy = 20;
    total_enemy = 20;
    // Level 50 gives 4 - 1 = 3 s; from level 125 on the floor of 1.5 s holds.
    time_gen_enemy = std::max(4.0f - 0.02f * static_cast<float>(level), 1.5f);
}

void EnemyWaves::spawn_enemy(Engine& e) {
    // Points 0, 1 and 2 give x = 1, 13 and 25 on the top row.
    Vec3 at{12.0f * static_cast<float>(stt_gen_enemy) + 1.0f, 25.0f, 0.0f};
    if (GameObject* en =
            spawn(e, "Prefabs/enemy", std::to_string(e.random().range(0, 4)), at, group_enemy.get()))
        list_enemy.emplace_back(en);
    stt_gen_enemy = (stt_gen_enemy + 1) % 3;
}

void EnemyWaves::first_wave(Engine& engine) {
    if (gen_3_enemy_first)
        return;
    gen_3_enemy_first = true;
    // These three do not lower `so_luong_enemy`; `wave_step` does that for the later ones.
    for (int i = 0; i < 3; ++i)
        spawn_enemy(engine);
}

bool EnemyWaves::wave_step(Engine& engine, float dt) {
    if (so_luong_enemy <= 0)
        return false;
    time_wait_gen_enemy += dt;
    if (!(time_wait_gen_enemy > time_gen_enemy))
        return false;
    time_wait_gen_enemy = 0.0f;
    spawn_enemy(engine);
    --so_luong_enemy;
    return true;
}

bool EnemyWaves::waves_cleared() {
    // Entries whose object is gone or already marked destroyed are dropped first, so a tank
    // destroyed this frame no longer holds up the win.
    std::erase_if(list_enemy, [](const Ref<GameObject>& r) { return !r.get() || r->is_destroyed(); });
    return list_enemy.empty() && so_luong_enemy == 0;
}

void EnemyWaves::blow_up_all(Engine& e) {
    for (const Ref<GameObject>& r : list_enemy) {
        GameObject* en = r.get();
        if (!en || en->is_destroyed())
            continue;
        spawn_boom(e, en->position(), "boom_sound");
        e.destroy(*en);
    }
    list_enemy.clear();
    check_finish = true;
}

void EnemyWaves::move_away_from_castle() {
    for (const Ref<GameObject>& r : list_enemy) {
        GameObject* en = r.get();
        if (!en || en->is_destroyed())
            continue;
        Vec3 p = en->position();
        // The side of the middle line x = 13 picks the corner.
        if (p.y < 5.0f)
            en->set_position(p.x < 13.0f ? Vec3{1.0f, 25.0f, 1.0f} : Vec3{25.0f, 25.0f, 1.0f});
    }
}

void EnemyWaves::write_waves_state(nlohmann::json& out) const {
    nlohmann::json enemies = nlohmann::json::array();
    for (const Ref<GameObject>& r : list_enemy) {
        if (const GameObject* o = r.get()) {
            Vec3 q = o->position();
            enemies.push_back({{"name", o->name()}, {"x", q.x}, {"y", q.y}});
        }
    }
    out["list_enemy"] = enemies;
    KB_STATE_FIELDS(out, session::name_or_null(group_enemy), so_luong_enemy, total_enemy, stt_gen_enemy,
                    time_gen_enemy, time_wait_gen_enemy, gen_3_enemy_first, check_finish);
}

}  // namespace kb::tank
