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
    static inline Instances<bomb_explotion> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomb_explotion"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    TileBankRef tileBank;
    int index = 0;
    float time_count = 0.0f;
    int len_exp = 0;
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
