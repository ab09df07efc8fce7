#pragma once

#include "bomber/brick_rules.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::maze {

/// A maze brick tile. In the classic rules it is the bomber's brick (brick_anim .. new_Sprites and the
/// rules from `BrickRules`); in the new mode only a plain brick reacts, to a flame or a loop explosion,
/// by becoming empty floor.
class brick_manager : public Behaviour, public bomber::BrickRules {
  public:
    static inline Instances<brick_manager> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "brick_manager"; }
    void awake() override;
    void start() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    bomber::TileBankRef tileBank;

    void _MakeInstance() { instances.make(this); }
};

}  // namespace kb::maze
