#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "bomber/direction.h"
#include "bomber/grid.h"
#include "bomber/grid_walker.h"
#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::bomber {

class RoundState;

/// The animations of one skin of a bomber figure.
struct FigureLook {
    std::string_view stand, up, down, left, right, die;

    /// The walking animation of a direction.
    std::string_view walk(Dir d) const;
};

/// What the bomber figures of every bomber game share: the walking state, the shield after a death and
/// its timing, the start release test, the gate, the power-up reset and the death itself. A figure class
/// derives from it beside `Behaviour`, so the fields keep their rule names on the figure, and calls the
/// steps it needs in its own frame order.
class BomberFigure {
  public:
    /// The field, shared with the generator.
    TileBankRef tileBank;
    /// The level being played.
    int level = 0;
    /// Walking speed in cells per second (stored under "speed").
    float speed = 0.0f;
    /// Stored bomb capacity, handed to the round manager at start.
    int bom_max = 0;
    /// Stored blast length, handed to the round manager at start.
    int bom_dai = 0;
    /// The manager's bomb capacity, copied at each bomb put down.
    int bomb_max = 3;
    /// Enemies still alive; the gate opens at none.
    int enemy_remain = 3;
    /// The gate has opened.
    bool status_gate = false;
    /// The level has been passed.
    bool level_pass = false;
    /// Walk-through in force now (1): the figure passes bricks and bombs.
    int di_xuyen = 0;
    /// Walk-through owned through the power-up; `di_xuyen` returns to it after a bomb's grace time.
    int di_xuyen_store = 0;
    /// A bomb was just put down: the figure may still walk off it.
    bool dat_bom_status = false;
    /// Seconds of that grace time so far.
    float time_di_xuyen_bom = 0.0f;
    /// Walking state: move_up .. frame_time.
    GridWalker walker;
    /// The figure may walk (not for 0.7 s after a death).
    bool can_move = true;
    /// The figure is invincible (after a start or a death).
    bool bat_tu_status = true;
    /// Seconds since the last death.
    float bat_tu_time = 0.0f;
    /// Seconds of invincibility counted since the first press after a death.
    float bat_tu_time_move = 0.0f;
    /// A direction was pressed since the last death (starts that count).
    bool move_bat_tu = false;
    /// The death animation is playing.
    bool die_staus = false;
    /// Seconds of the death animation so far.
    float time_die = 0.0f;
    /// Set at a death, cleared when the invincibility ends.
    bool player_dying = false;
    /// A one-off picture change: 1 shows the hit picture, 3 the invincible one.
    int change_image = 0;
    /// Seconds since start, counted up to just over 2.
    float wait_2s_to_start = 0.0f;
    /// A bomb exploded: play the explosion sound once.
    bool boom_sound_status = false;
    /// Scene-set: the bomb template put down by a placement.
    std::string bomb_ani;
    /// The sound of putting a bomb down.
    std::string dat_bom_sound;
    /// The sound of an explosion.
    std::string boom_sound;
    /// Which skin of figure animations is used.
    int man_woman = 0;
    /// The main tile sheet ("Main_resource").
    std::string ballsSprites;
    /// The figure's own sheet (its hit and invincible pictures).
    std::string new_Sprites;

    // Operations called by the scene's direction controls (and their keys and gamepad); a press counts
    // only while `takes_directions` says so.
    void press_UP() { press(Dir::up); }
    void press_Down() { press(Dir::down); }
    void press_Left() { press(Dir::left); }
    void press_Right() { press(Dir::right); }

  protected:
    BomberFigure() = default;
    ~BomberFigure() = default;

    /// Whether a direction press counts now; each figure has its own rule (its map built, its round not
    /// lost, no board up, alive).
    virtual bool takes_directions() const { return true; }

    // Frame steps, each called once per frame in the figure's order (dt in scaled seconds).
    /// The 0.3 s after a bomb in which the figure may walk back across it.
    void bomb_grace_step(float dt);
    /// The end of the 0.7 s death animation.
    void death_step(float dt, GameObject& self, const FigureLook& look);
    /// Counts `wait_2s_to_start` up to just over 2 s.
    void start_clock_step(float dt);
    /// Plays the explosion sound once when a bomb asked for it.
    void sound_step(Engine& engine);
    /// The shield: movement again 0.7 s after a death, vulnerable 2 s after the next direction press.
    void shield_step(float dt);
    /// The one-shot hit and invincible sprites.
    void sprite_step(GameObject& self);
    /// Opens the gate once no enemy is left: the first closed gate below the top row becomes the open
    /// gate. Tried again on later frames while there is none.
    void gate_step();
    /// The bomber's frame steps before walking, in order: bomb grace, death animation, start clock,
    /// explosion sound, shield, one-shot sprites, gate, touch release test.
    void bomber_steps(Engine& engine, GameObject& self, float dt, const FigureLook& look, RoundState* round);
    /// The touch release test for the pointer released this frame, if any.
    void pointer_release_step(Engine& engine, RoundState* round);
    /// The release test: `world_point` is where the touch ended (none: a control of the pad let go).
    /// Stops the walk at the next centre for a point on the pad's side and starts the round.
    void release_test(std::optional<Vec2> world_point, RoundState* round);
    /// True once the round was lost by time (the manager's `time_up`): the figure then only stands, in its
    /// standing animation unless it is dying.
    bool stand_when_lost(GameObject& self, const RoundState* round, const FigureLook& look);
    /// One frame of walking at `speed`; `may_enter(col, row)` tests the cell ahead. Selects the walking or
    /// standing animation and snaps to the cell centre when idle.
    template <class MayEnter>
    void walk_step(GameObject& self, float dt, const FigureLook& look, MayEnter&& may_enter) {
        std::optional<Dir> dir;
        if (can_move) {
            GridWalker::Step step = walker.walk(position_of(self), speed, dt, may_enter);
            dir = step.dir;
            move_to(self, step.position);
        }
        finish_walk(self, dir, look);
    }

    /// May the figure enter the cell: hidden floor, a tile that does not stop walkers, or with
    /// walk-through a brick-like tile.
    bool may_enter(int c, int r) const;

    /// Puts a bomb (`bomb_ani`) on the figure's cell (its position rounded, halves to even) when that
    /// cell's tile is hidden and the manager's capacity allows: the manager counts it, the placing sound
    /// plays and for 0.3 s the figure may walk back off it. Returns the cell (column, row), or none.
    std::optional<std::pair<int, int>> put_bomb(Engine& engine, const GameObject& self, RoundState* round);

    /// Stores the reset power-ups ("speed" 3, "di_xuyen" 0, "bom_max" 2, "bom_dai" 1), takes the level's
    /// speed 0.03 x level + 3 and gives the manager capacity 2 and length 1; walk-through is lost.
    void reset_power_ups(Engine& engine, RoundState* round);
    /// The figure dies (the caller has checked the shield): the power-ups reset, one life fewer on the
    /// session and the lives label, the death animation and a fresh shield. It stays on its cell.
    void die(Engine& engine, GameObject& self, RoundState* round, const FigureLook& look);

    /// Selects an animation on the figure's animator, if it has one.
    static void play(GameObject& self, std::string_view animation);

    void write_figure_state(const GameObject& self, nlohmann::json& out) const;

  private:
    static Vec3 position_of(const GameObject& self);
    static void move_to(GameObject& self, Vec3 p);
    void finish_walk(GameObject& self, std::optional<Dir> dir, const FigureLook& look);
    /// A direction control was pressed: when it counts, walks that way and starts the shield's countdown.
    void press(Dir d);
};

}  // namespace kb::bomber
