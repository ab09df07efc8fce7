#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb::screen {

/// Lifts a panel above the banner advert when its object starts: h = H × 160 / dpi, the banner height b
/// is 32, 50 or 90 as h is below 400, below 720 or more, and the panel goes to the anchored position
/// (0, b − h / 2).
class Fit_Size_Screen : public Behaviour {
  public:
    std::string_view class_name() const override { return "Fit_Size_Screen"; }
    void start() override;
    void write_state(nlohmann::json& out) const override;

    /// The panel to lift (scene setting); a canvas element.
    Ref<GameObject> ParentPanel;
    /// The computed anchored position.
    Vec3 new_pos;
};

}  // namespace kb::screen
