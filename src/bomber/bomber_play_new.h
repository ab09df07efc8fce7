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
    TileBankRef tileBank;
    int level = 0;
    float speed = 0.0f;
    int bom_max = 0;
    int bom_dai = 0;
    int bomb_max = 3;
    int enemy_remain = 3;
    bool status_gate = false;
    bool level_pass = false;
    int di_xuyen = 0;
    int di_xuyen_store = 0;
    bool dat_bom_status = false;
    float time_di_xuyen_bom = 0.0f;
    GridWalker walker;
    bool can_move = true;
    bool bat_tu_status = true;
    float bat_tu_time = 0.0f;
    float bat_tu_time_move = 0.0f;
    bool move_bat_tu = false;
    bool die_staus = false;
    float time_die = 0.0f;
    bool player_dying = false;
    int change_image = 0;
    float wait_2s_to_start = 0.0f;
    bool boom_sound_status = false;
    /// Scene-set: the bomb template and the two sound clips.
    std::string bomb_ani;
    std::string dat_bom_sound;
    std::string boom_sound;
    int man_woman = 0;
    std::string ballsSprites;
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
    /// The round manager's clock ran out: the round is lost and input no longer counts.
    bool round_lost_by_time() const;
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
