#pragma once

#include <string>
#include <vector>

#include "eggs/egg_grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::eggs {

class EggController;
class EggGridOwner;

/// The launcher egg of both egg games: firing on release, straight flight at constant speed with wall
/// bounces, landing on contact, snapping into the hexagonal grid, matching, dropping detached eggs and
/// taking the next egg. Each game's shooter supplies only what differs between the games.
class EggShooter : public Behaviour {
  public:
    /// World units per second.
    static inline float _speed = 45.0f;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;
    static constexpr float y_space = grid::y_space;
    /// World position of the launcher.
    Vec2 shooting_position = grid::shooting_position;
    /// World position of the next egg on display.
    Vec2 pre_shooting_position = grid::pre_shooting_position;

    /// The egg is flying.
    bool _move = false;
    /// A point ahead on the flight line.
    Vec2 _target;
    /// Where the egg was after the last flight step.
    Vec2 root;
    /// Where the current straight stretch began (the launch or the last bounce).
    Vec2 root_temp;
    /// Where the egg was before the last flight step.
    Vec2 pre_transform;
    /// A side-wall contact waits to turn the next step.
    bool colide_left = false;
    /// Contacts are handled only while set.
    bool colider_status = true;
    /// The first touch has been released: the descent countdown runs.
    bool start_play = false;
    /// The shot egg has landed and the launcher is ready.
    bool ball_down_status = false;
    /// The cell chosen by the last snap, grid coordinates (x, v).
    Vec2 tempos_new;
    /// The wall line above the grid, world y.
    int top_wall_y = 30;
    /// The grid's tiles (shared with the grid), taken on the first frame.
    grid::TileBank* tileBank = nullptr;
    /// The next-egg display, taken from the grid on the first frame.
    Ref<GameObject> pre_shooting_ball;
    /// The sheet the eggs are drawn from.
    std::string ballsSprites = "eggs_resource";
    /// Copies of detached eggs waiting for their fall.
    std::vector<GameObject*> ballFall;
    /// Eggs in the last popped group.
    int score_ball_line = 0;
    /// Eggs that fell after the last pop.
    int score_ball_fall = 0;
    /// Templates of the pop effect and the falling egg.
    std::string ball_boom_anim = "Prefabs/egg_boom";
    std::string ball_fall_spawner = "Prefabs/egg_fall";
    /// Fire and pop sounds.
    std::string buttonClick = "Sounds/shoot";
    std::string breakEgg = "Sounds/pop";
    /// The keys' aim: degrees from the rightward direction, turned by Left and Right (and the stick).
    float key_angle = 90.0f;
    /// A key has aimed or shot since the last touch, so the aiming line follows the keys' aim.
    bool key_aim_shown = false;

    void awake() override;
    void start() override;
    /// Firing on a release and the flight step.
    void update() override;
    /// Landing on a tile or the bar; a side wall only marks the bounce.
    void on_contact_begin(GameObject& other) override;

    /// One flight step.
    void moveToPoint();
    /// Snapping: the cell (x, v) for contact point `P` and previous position `Q` (grid coordinates)
    /// next to the reference egg `C`. A cell outside the grid, or taken, becomes the nearest free cell of
    /// the grid's lattice.
    Vec2 find_new_pos(Vec2 P, Vec2 Q, Vec2 C);
    /// Matching from the placed cell; pops groups of three or more, then looks for detached eggs.
    void floodFill(int index);
    /// Drops every egg no longer connected to the ceiling row.
    void ball_fall();
    /// Falling effects, then the next egg.
    void ball_fall_and_destroy();
    /// (index mod cols, 2 (index div cols) + 6).
    Vec2 getVectorFromInt(int index) const { return grid::cell_of_index(index); }
    GameObject* getGO(double x, double v) const;
    int getPosInt(double x, double v) const { return grid::index_of(x, v); }
    /// The name of the shown tile at (x, v), or "-1".
    std::string findNameFromPos(double x, double v) const;

    /// Lands as a contact with `other` would ("ball" tile, or null for the bar). For tests and the bot.
    void land(GameObject* tile);
    /// The release of an aim at `aim` (world units), from a touch or the keys: the round is under way, and
    /// while playing, an aim above the launcher and below the wall line fires the waiting egg towards it.
    void release_at(Vec2 aim);
    /// A point on the keys' aiming line, above the launcher and below the wall line.
    Vec2 key_aim_point() const;

  protected:
    virtual EggGridOwner* grid_owner() const = 0;
    virtual EggController* controller() const = 0;
    /// Map game: releases are ignored while paused.
    virtual bool release_allowed() const { return true; }
    /// A release passed the aim test.
    virtual void on_aim_release() {}
    /// A shot started.
    virtual void on_shot_start() {}
    /// The contact point in world coordinates.
    virtual Vec2 contact_point() const = 0;
    /// The reference egg for a contact with the bar, or null.
    virtual GameObject* top_bar_reference() const = 0;
    /// The wall line for the clamp, world y.
    virtual float wall_line() = 0;
    virtual void add_score(int points) { (void)points; }
    /// Grid row from which the detached-egg search starts.
    virtual int ceiling_row() const = 0;
    /// Lattice parity (row + column) mod 2 of the rows in play, when no reference egg tells it.
    virtual int lattice_parity() const = 0;
    /// Gives the next-egg display its new colour (and, in the map game, sees the level completed).
    virtual void choose_next_colour() = 0;

    /// Gives `egg` the colour as name and picture.
    void paint_egg(GameObject* egg, int colour) const;
    void write_common_state(nlohmann::json& out) const;

  private:
    /// Turns the keys' aim by the held Left and Right; true when Space or Up asks for a shot. Nothing
    /// while the game is paused.
    bool key_step();

    /// The touch being held began on a button or a board.
    bool touch_on_control_ = false;
};

}  // namespace kb::eggs
