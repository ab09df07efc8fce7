#pragma once

#include <functional>
#include <string>

#include "eggs/egg_grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::eggs {

class EggShooter;
class EggController;

/// What the two egg grids share: the 195 tiles, the sprite sheet, the launcher eggs, the descent
/// countdown with its time-scale rule, and the one-row shift of a descent.
class EggGridOwner : public Behaviour {
  public:
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;
    static constexpr float y_space = grid::y_space;
    /// World position of the egg in the launcher.
    Vec2 shooting_position = grid::shooting_position;
    /// World position of the next egg on display.
    Vec2 pre_shooting_position = grid::pre_shooting_position;

    /// The 195 cells of the grid.
    grid::TileBank tileBank;
    /// The sheet the eggs are drawn from; a picture's index is its colour.
    std::string ballsSprites = "eggs_resource";
    /// Template path of the tile copied 195 times.
    std::string ballTile = "Prefabs/egg_tile";
    /// The launcher egg and the next-egg display, once created.
    Ref<GameObject> shooting_ball;
    Ref<GameObject> pre_shooting_ball;
    /// Descent countdown, seconds.
    float time_to_fall = 0.0f;

    /// Template paths of the launcher egg and the next-egg display.
    std::string shooting_ball_template;
    std::string pre_shooting_ball_template = "Prefabs/egg_next";

    /// The tile at grid coordinates (x, v), or null outside the list.
    GameObject* getGO(double x, double v) const { return grid::tile_at(tileBank, x, v); }
    /// The index of the cell at (x, v).
    int getPosInt(double x, double v) const { return grid::index_of(x, v); }

    /// One descent.
    virtual void Balls_fall() = 0;

    void update() override;

  protected:
    /// The descent interval in seconds.
    virtual float fall_interval() const = 0;
    virtual EggShooter* shooter() const = 0;
    virtual EggController* controller() const = 0;

    /// Creates the tile of (r, c) with a colour, shown or hidden, and appends it to `tileBank`.
    GameObject* create_tile(int r, int c, int colour, bool shown);
    /// Creates the next-egg display and the launcher egg at their positions, each with `colour()`.
    void create_launcher_eggs(const std::function<int()>& colour);
    /// Moves every egg down one row (steps 2 of a descent).
    void shift_down();
    /// After a descent: an egg on the bottom row loses the game (the controller's `isLive` becomes -1).
    void check_bottom_row();
    void write_common_state(nlohmann::json& out) const;
};

}  // namespace kb::eggs
