#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::bomber {

/// What a flame and the player do to a brick tile of a bomber field, by the tile's name, sprite, scale
/// and shown flag: a flame breaks a plain brick, uncovers the power-up or the gate under a brick, or burns
/// a power-up lying on the floor; the player takes a power-up lying on the floor, changing the round's
/// figure and manager. A brick class derives from it beside `Behaviour`.
class BrickRules {
  public:
    /// Crumble effect template (resource path).
    std::string brick_anim;
    /// The main tile sheet ("Main_resource").
    std::string ballsSprites;
    /// The sheet of power-up and gate pictures ("chara_item_edit_1").
    std::string new_Sprites;

  protected:
    BrickRules() = default;
    ~BrickRules() = default;

    /// Takes the two sheets by their resource names.
    void use_sheets();
    /// A flame touched the tile `self` (not a stone).
    void hit_by_flame(Engine& engine, GameObject& self) const;
    /// The player touched the tile `self`: a power-up lying there is taken.
    void taken_by_player(Engine& engine, GameObject& self) const;
    /// The crumble effect on the tile, removed after 0.36 s.
    void crumble(Engine& engine, GameObject& self) const;

    void write_brick_state(const GameObject& self, nlohmann::json& out) const;
};

}  // namespace kb::bomber
