#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::maze {

/// The companion: once it has joined it mirrors the classic player across the field's middle row, in
/// skin 1, walking when the player walks. It takes no part in the game beyond following; its bombs are
/// put by the classic player.
class player_action_team : public Behaviour {
  public:
    static inline Instances<player_action_team> instances;

    std::string_view class_name() const override { return "player_action_team"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    void _MakeInstance() { instances.make(this); }
};

}  // namespace kb::maze
