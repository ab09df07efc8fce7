#pragma once

#include <string>

#include "bomber/brick_rules.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::bomber {

/// A brick tile: a flame breaks it, uncovers the power-up or gate under it, or burns a power-up lying on
/// it; the bomber takes a power-up lying on it (the rules and brick_anim .. new_Sprites: `BrickRules`).
class bomber_brick : public Behaviour, public BrickRules {
  public:
    /// The first brick made while none was registered; nothing reads it.
    static inline Instances<bomber_brick> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomber_brick"; }
    void awake() override;
    void start() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// The field, taken from the generator at start.
    TileBankRef tileBank;

    void _MakeInstance() { instances.make(this); }
};

}  // namespace kb::bomber
