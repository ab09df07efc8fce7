#pragma once

#include <optional>
#include <string>

#include "bomber/direction.h"
#include "bomber/grid.h"
#include "bomber/grid_walker.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::bomber {

class GamePlay_manager_bomb_new;

/// The player's bomber in the single-player round: walks the grid under the four direction presses,
/// puts bombs, dies on a flame or an enemy and is then invincible for a while, opens the gate when no
/// enemy is left and passes the level on touching the open gate.
class bomber_play_new : public Behaviour {
  public:
    /// The bomber of the current round.
    static inline Instances<bomber_play_new> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomber_play_new"; }
    void awake() override;
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    // Fields (walking state in `walker`: move_up .. frame_time).
    /// The field, shared with the generator.
    TileBankRef tileBank;
    /// The bomber level being played (the session's `level_bomb`).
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
    /// Walk-through in force now (1): the bomber passes bricks and bombs.
    int di_xuyen = 0;
    /// Walk-through owned through the power-up; `di_xuyen` returns to it after a bomb's grace time.
    int di_xuyen_store = 0;
    /// A bomb was just put down: the bomber may still walk off it.
    bool dat_bom_status = false;
    /// Seconds of that grace time so far.
    float time_di_xuyen_bom = 0.0f;
    /// Cell-to-cell walking under the direction controls (move_up .. frame_time).
    GridWalker walker;
    /// The bomber may walk (not for 0.7 s after a death).
    bool can_move = true;
    /// The bomber is invincible (after a start or a death).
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
    /// Scene-set: the bomb template and the two sound clips.
    std::string bomb_ani;
    /// The sound of putting a bomb down.
    std::string dat_bom_sound;
    /// The sound of an explosion.
    std::string boom_sound;
    /// Which figure skin the animations use (1 in this game).
    int man_woman = 0;
    /// The main tile sheet ("Main_resource").
    std::string ballsSprites;
    /// The figure sheet ("chara_item_edit").
    std::string new_Sprites;

    // Operations called by the scene's controls.
    void press_UP() { press(Dir::up); }
    void press_Down() { press(Dir::down); }
    void press_Left() { press(Dir::left); }
    void press_Right() { press(Dir::right); }
    void DatBomb();
    void _player_SetDefault();
    void _MakeInstance() { instances.make(this); }

    /// A direction control was let go (a key or button release): the release test for a point on the
    /// direction pad's side of the screen.
    void release_direction() { release_test(std::nullopt); }

  private:
    void press(Dir d);
    /// The touch release test: `world_point` is where the touch ended (none: on the pad).
    void release_test(std::optional<Vec2> world_point);
    void open_gate();
    void walk();
    void play(std::string_view animation);
    bool may_enter(int c, int r) const;
    GamePlay_manager_bomb_new* manager() const;
};

}  // namespace kb::bomber
