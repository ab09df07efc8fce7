#pragma once

#include <string_view>

#include "platform/core/behaviour.h"

namespace kb::screen {

/// Scales the field border with the screen height when its object starts: ratio = H / 800, logged as
/// "height =  H , ty le = ratio"; the object's scale becomes (25 ratio, 25 ratio, 0).
class borderGroup_Scaler : public Behaviour {
  public:
    std::string_view class_name() const override { return "borderGroup_Scaler"; }
    void start() override;
};

}  // namespace kb::screen
