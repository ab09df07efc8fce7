#pragma once

#include <string>

#include "battle/match/sprite_smoother.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// A copy of one of player 1's enemies on player 2's device: placed by player 1's reports, it walks on in
/// the last reported direction between them, at player 1's speed for its kind, and waits at a cell's centre
/// before a cell its kind may not enter. Neither its walk nor a report takes it off the field or into stone.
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
    /// A place off the field or touching a stone cell is ignored with its direction.
    void report(float x, float y, const std::string& direction);

    int xx = 0;  ///< direction, -1, 0 or 1
    int yy = 0;
    float speed = 1.4f;  ///< cells per second
    int kind = 0;
    float time_alive = 0.0f;  ///< seconds since it appeared with the map (the start corners' guard)
    /// Keeps the drawn enemy gliding between reports.
    SpriteSmoother smoother;

  private:
    /// The mirror round's field holds a cell the copy may walk into (off the field: no).
    bool may_enter(int c, int r) const;
    /// No cell the point (x, y) overlaps is a stone, and it lies on the field.
    bool clear_of_stone(float x, float y) const;
};

}  // namespace kb::battle
