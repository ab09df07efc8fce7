#pragma once

#include <string_view>

#include "platform/core/behaviour.h"

namespace kb::screen {

/// Scales the backgrounds when its object starts: "background_game" to span 26 world units (the width of
/// the tank and bomber fields), and "background_all" to (4 k, k) with k = (W / H) × 52 / w, w being the
/// width of "background_game"'s picture in world units. Depth scales are kept.
class BGScaler : public Behaviour {
  public:
    std::string_view class_name() const override { return "BGScaler"; }
    void start() override;
};

/// Width in world units of the object's picture at scale 1 (its drawn size, else the sheet's picture
/// size); 0 without a picture.
float sprite_world_width(const GameObject& object);

}  // namespace kb::screen
