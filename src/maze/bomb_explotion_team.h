#pragma once

#include "bomber/direction.h"
#include "bomber/flame_burst.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::maze {

/// The companion's bomb on the mirror cell of the classic player's bomb: a 3 s fuse (0.2 s after a flame
/// touches it), the blast length in force, rays that pass hidden floor, plain bricks and bomb cells with
/// flames. It does not make its cell solid and does not count against the bomb capacity. Its flame
/// templates (giua_anim .. add_anim) come from `FlameTemplates`.
class bomb_explotion_team : public Behaviour, public bomber::FlameTemplates {
  public:
    static inline Instances<bomb_explotion_team> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "bomb_explotion_team"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    bomber::TileBankRef tileBank;
    int index = 0;
    float time_count = 0.0f;
    int len_exp = 0;

    void _MakeInstance() { instances.make(this); }

  private:
    void explode();
};

}  // namespace kb::maze
