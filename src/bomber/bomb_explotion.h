#pragma once

#include <string>

#include "bomber/direction.h"
#include "bomber/flame_burst.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::bomber {

/// A live bomb: occupies its cell as a solid tile, explodes after 3 s (0.2 s after a flame touches it)
/// into a middle flame and four rays as long as the blast length in force. Its flame templates (giua_anim ..
/// add_anim, resource paths) come from `FlameTemplates`.
class bomb_explotion : public Behaviour, public FlameTemplates {
  public:
    /// The first bomb made while none was registered; nothing reads it.
    static inline Instances<bomb_explotion> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomb_explotion"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// The field, shared with the generator.
    TileBankRef tileBank;
    /// The index of the bomb's cell in the field.
    int index = 0;
    /// Seconds since the bomb was put down (the fuse: 3 s).
    float time_count = 0.0f;
    /// Blast length of the rays, taken when the bomb explodes.
    int len_exp = 0;
    /// The bomb has made its cell solid (it did so on its first frame).
    bool occupied = false;

    void _MakeInstance() { instances.make(this); }
    /// True when a live bomb has made the cell with index `index` its own (until it explodes).
    static bool live_at(const Engine& engine, int index);
    void genExp_up();
    void genExp_down();
    void genExp_right();
    void genExp_left();

  private:
    void explode();
    void ray(Dir dir);
};

}  // namespace kb::bomber
