#pragma once

#include <string>

#include "battle/match/sprite_smoother.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// A copy of one of player 1's enemies on player 2's device: placed by player 1's reports, it walks on in
/// the last reported direction between them, at player 1's speed for its kind, without testing cells.
class player_2_enemy_move : public Behaviour {
  public:
    static inline Instances<player_2_enemy_move> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_2_enemy_move"; }
    void awake() override { instances.make(this); }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// A report placed the copy at (x, y); a direction letter, when given, takes effect on the next frame.
    void report(float x, float y, const std::string& direction);

    int xx = 0;  ///< direction, -1, 0 or 1
    int yy = 0;
    float speed = 1.4f;  ///< cells per second
    int kind = 0;
    /// Keeps the drawn enemy gliding between reports.
    SpriteSmoother smoother;
};

}  // namespace kb::battle
