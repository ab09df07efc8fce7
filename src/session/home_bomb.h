#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"
#include "session/game_catalogue.h"

namespace kb {
class GameObject;
}

namespace kb::session {

/// The game select: the game's icon and a text button for each game that has a select row, built under the
/// scene object "Default_Parent" when the screen starts.
class home_bomb : public Behaviour {
  public:
    std::string_view class_name() const override { return "home_bomb"; }
    /// Builds the screen and lays it out from the screen size, and again at every resize.
    void start() override;
    void write_state(nlohmann::json& out) const override;

  private:
    /// The title, the backdrop and each game's icon and text under `parent`, not yet placed.
    void build(GameObject& parent);
    /// Sizes and places what `build` made for a screen `wid` x `hei` pixels.
    void place(float wid, float hei);
    /// What a row's icon and text do: the session's game kind (and mode), then the game's screen.
    void open(const SelectRow& row);
    /// The icon sheet of the game whose row `row` is.
    static std::string icon_of(const GameCatalogue& games, const SelectRow& row);

    Ref<GameObject> parent_;
};

}  // namespace kb::session
