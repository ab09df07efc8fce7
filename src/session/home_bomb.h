#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "session/game_catalogue.h"

namespace kb::session {

/// The game select: the game's icon and a text button for each game that has a select row, built under the
/// scene object "Default_Parent" when the screen starts.
class home_bomb : public Behaviour {
  public:
    std::string_view class_name() const override { return "home_bomb"; }
    /// Lays the screen out from the screen size.
    void start() override;
    void write_state(nlohmann::json& out) const override;

  private:
    /// What a row's icon and text do: the session's game kind (and mode), then the game's screen.
    void open(const SelectRow& row);
    /// The icon sheet of the game whose row `row` is.
    static std::string icon_of(const GameCatalogue& games, const SelectRow& row);
};

}  // namespace kb::session
