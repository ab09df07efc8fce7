#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// A bomb figure on player 2's device (player 2's own, or one shown for player 1): it never explodes (the
/// explosion comes from player 1's device) and goes after 3.5 s or at a flame's touch. Only player 2's own
/// figures give back a unit of player 2's bomb count when they go.
class player_2_bomb : public Behaviour {
  public:
    static inline Instances<player_2_bomb> instances;
    /// How long a figure stays at most: longer than a real bomb's fuse, so player 1's explosion, which
    /// comes over the network, arrives while it is still shown.
    static constexpr float kSeconds = 3.5f;

    std::string_view class_name() const override { return "player_2_bomb"; }
    void awake() override { instances.make(this); }
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    float time_count = 0.0f;    ///< seconds since created
    bool bomb_destroy = false;  ///< its count was given back already (or it had none to give)
    bool own = false;           ///< player 2 placed it

  private:
    void vanish();
};

}  // namespace kb::battle
