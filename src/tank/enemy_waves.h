#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::tank {

/// The enemy waves of a tank round: three tanks at once when play begins, then one more every few seconds
/// at the next of three spawn points until the round's count is used up. `player` derives from it, so the
/// fields keep their rule names on the tank.
class EnemyWaves {
  public:
    /// The enemy tanks on the field.
    std::vector<Ref<GameObject>> list_enemy;
    /// The object the enemy tanks are placed under.
    Ref<GameObject> group_enemy;
    /// Enemy tanks still to come (the counter on screen).
    int so_luong_enemy = 20;
    /// Enemy tanks in the whole round.
    int total_enemy = 20;
    /// The spawn point the next tank comes from: 0, 1 or 2 (left, middle, right of the top row).
    int stt_gen_enemy = 0;
    /// Seconds between two arrivals.
    float time_gen_enemy = 0.0f;
    /// Seconds since the last arrival.
    float time_wait_gen_enemy = 0.0f;
    /// The first three tanks have come.
    bool gen_3_enemy_first = false;
    /// An enemy tank went: see whether the round is won.
    bool check_finish = false;

  protected:
    EnemyWaves() = default;
    ~EnemyWaves() = default;

    /// The round starts at `level`: twenty tanks, arriving faster on higher levels (every 4 s on the first,
    /// never faster than every 1.5 s).
    void start_waves(int level);
    /// Creates one enemy at the next of the three spawn points.
    void spawn_enemy(Engine& engine);
    /// The first three tanks, once.
    void first_wave(Engine& engine);
    /// One frame of `dt` seconds: the next tank when its time has come; true when one came.
    bool wave_step(Engine& engine, float dt);
    /// Forgets the tanks that went; true when none is left and none is to come.
    bool waves_cleared();
    /// Every enemy tank on the field explodes (a mine).
    void blow_up_all(Engine& engine);
    /// Tanks near the castle (below row 5) go back to the top corners, after a revived castle.
    void move_away_from_castle();
    /// Writes these fields into a state dump under their names.
    void write_waves_state(nlohmann::json& out) const;
};

}  // namespace kb::tank
