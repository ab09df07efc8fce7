#pragma once

#include <string>

#include "bomber/direction_chooser.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::bomber {

/// A bomber enemy: roams the grid from centre to centre choosing directions with `gen_huong`, and dies
/// on a flame (100 points, one enemy fewer towards the gate).
class bomber_enemy_move : public Behaviour {
  public:
    /// The first enemy made while none was registered; nothing reads it.
    static inline Instances<bomber_enemy_move> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomber_enemy_move"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// Base speed in cells per second of an enemy kind digit ('0' to '4'; others 2).
    static float base_speed(char kind);
    /// The kind digit of an object name (position 5), or 0 when the name is too short.
    static char kind_of(std::string_view name);
    /// True when the name makes the enemy brick-passing (a "4" at position 12).
    static bool passes_bricks(std::string_view name);

    /// The field the enemy roams, shared with the generator.
    TileBankRef tileBank;
    /// Walking speed in cells per second.
    float speed = 2.0f;
    /// Where the enemy stood at the start of the frame.
    Vec3 root;
    /// The point it walks towards, then where it stands after the step.
    Vec3 target;
    /// Direction state: xx, yy, rand_store, times_gen_huong, xx_store, yy_tore.
    DirectionChooser chooser;
    /// The enemy walks through bricks (a kind named so).
    bool pass_brick = false;
    /// The enemy has been counted dead already (a second flame counts nothing).
    bool die_status = false;
    /// Death effect template (resource path).
    std::string die_ani;

    void _MakeInstance() { instances.make(this); }
    void gen_huong();

  private:
    bool may_enter(int c, int r) const;
};

}  // namespace kb::bomber
