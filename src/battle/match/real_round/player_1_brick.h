#pragma once

#include "bomber/brick_rules.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// A cell of player 1's map: a flame breaks a brick, uncovers the item under it or burns an uncovered
/// item; a figure ("player_1", or player 2's figure "player_2") takes an uncovered item. Every change is
/// queued as a brick event for player 2.
class player_1_brick : public Behaviour, public bomber::BrickRules {
  public:
    static inline Instances<player_1_brick> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_1_brick"; }
    void awake() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

  private:
    void hit_by_flame();
    void taken_by(bool player_1);
};

}  // namespace kb::battle
