#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/life_token.h"

namespace kb::screen {

/// The growing label: 0.2 s after start its font grows by 4 each frame, from 64 up to 120.
class a_up_to_1000_levels : public Behaviour {
  public:
    std::string_view class_name() const override { return "a_up_to_1000_levels"; }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The object whose text label grows (scene setting).
    Ref<GameObject> up_to_txt;
    /// Seconds since the text last grew (it grows every 0.2 s).
    float time = 0.0f;
    /// The font size at which the text stops growing.
    int max_font = 120;
    /// The text's font size now.
    int font_size = 60;
};

}  // namespace kb::screen
