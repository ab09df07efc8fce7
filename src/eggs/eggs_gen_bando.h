#pragma once

#include <array>
#include <string>

#include "eggs/egg_grid_owner.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// The map game's grid: each numbered level's starting pattern comes from two integer formulas of the
/// level number; nothing is added in play, and the top wall descends with the eggs.
class EggsGen_BanDo : public EggGridOwner {
  public:
    /// The grid of the current map game.
    static inline Instances<EggsGen_BanDo> instances;

    /// The bar drawn above the eggs.
    GameObject* top_wall = nullptr;
    /// +2 per descent, -4 per revive; the row under the wall is rows - 1 - topwall_pos_y / 2.
    int topwall_pos_y = 0;
    /// The level being played (the session's `level_text`).
    int level = 1;
    /// Descent interval of this level, seconds.
    int time_fall = 10;
    /// Pool of colours for new eggs; "9" marks an empty slot.
    std::array<std::string, 8> ball_remain_name;

    EggsGen_BanDo();

    std::string_view class_name() const override { return "EggsGen_BanDo"; }
    /// Creates the 195 tiles, hidden.
    void awake() override;
    /// Builds the level and the two launcher eggs.
    void start() override;
    void Balls_fall() override;
    void write_state(nlohmann::json& out) const override;

    /// Whether slot (x, y) of level L starts filled; y counts rows from the top.
    static bool fActive(int level, int x, int y);
    /// The colour 0..7 of slot (x, y) of level L.
    static int fName(int level, int x, int y);
    /// Rows filled at level start.
    static int rows_filled(int level);
    /// Descent interval of a level after `restarts` restarts of it.
    static int fall_seconds(int level, int restarts);
    /// Keeps only the eggs hanging from the row under the wall.
    void Disable_balls();

    void _MakeInstance() { instances.make(this); }

  protected:
    float fall_interval() const override { return static_cast<float>(time_fall); }
    EggShooter* shooter() const override;
    EggController* controller() const override;
};

}  // namespace kb::eggs
