#pragma once

#include <string>

#include "bomber/direction_chooser.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::maze {

/// A maze enemy: roams the grid as the bomber's enemies do (kind digit at position 5, kind "4" passes
/// bricks), never faster than 5 cells a second, wears the skin of the game (and follows the skin button),
/// and dies on a flame or a loop explosion.
class enemy_move : public Behaviour {
  public:
    static inline Instances<enemy_move> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;
    /// The fastest a maze enemy walks, in cells per second.
    static constexpr float max_speed = 5.0f;

    std::string_view class_name() const override { return "enemy_move"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    bomber::TileBankRef tileBank;
    float speed = 2.0f;
    Vec3 root;
    Vec3 target;
    /// Direction state: xx, yy, rand_store, times_gen_huong, xx_store, yy_tore.
    bomber::DirectionChooser chooser;
    bool pass_brick = false;
    bool die_status = false;
    int man_woman = 1;  ///< skin worn
    /// Death effect template (resource path).
    std::string die_ani;

    void _MakeInstance() { instances.make(this); }
    void gen_huong();

  private:
    bool may_enter(int c, int r) const;
    void wear(int skin);
    char kind() const;
};

}  // namespace kb::maze
