#pragma once

#include <string>

#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::bomber {

/// A brick tile: a flame breaks it, uncovers the power-up or gate under it, or burns a power-up lying on
/// it; the bomber takes a power-up lying on it. All by the tile's name, sprite, scale and shown flag.
class bomber_brick : public Behaviour {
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
    /// Crumble effect template (resource path).
    std::string brick_anim;
    /// The main tile sheet ("Main_resource").
    std::string ballsSprites;
    /// The sheet of power-up and gate pictures ("chara_item_edit_1").
    std::string new_Sprites;

    void _MakeInstance() { instances.make(this); }

  private:
    void hit_by_flame();
    void taken_by_player();
    void crumble();
};

}  // namespace kb::bomber
