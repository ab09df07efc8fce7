#pragma once

#include "platform/core/behaviour.h"

namespace kb::session {

/// The game select: a picture button and a text button for each of the three games, built from templates
/// under the scene object "Default_Parent" when the screen starts.
class home_bomb : public Behaviour {
  public:
    std::string_view class_name() const override { return "home_bomb"; }
    /// Lays the screen out from the screen size.
    void start() override;
    void write_state(nlohmann::json& out) const override;

    /// The tank picture and text: the tank game.
    void f_tank();
    /// The first bomber row: the single-player bomber in classic mode.
    void f_single();
    /// The second bomber row: the battle lobby.
    void f_multi();
};

}  // namespace kb::session
