#pragma once

#include "platform/core/camera.h"

namespace kb::kit {
class PadLayout;
}

namespace kb {
class Engine;
}

namespace kb::bomber {

/// The camera of a bomber field's screen (single player, battle, maze): the camera as the rules set it is
/// kept, and the field is fitted from it into the room the shown controls leave, so no control covers a
/// cell.
class FieldCamera {
  public:
    /// Keeps `rule` (half height and centre as the screen's rules give them) for the fits that follow.
    void keep_rule(const Camera& rule) { rule_ = rule; }
    /// Fits the engine's camera around the controls shown now; call after the controls are placed or
    /// resized.
    void fit(Engine& engine) const;
    /// After a resize: the kept camera's size for the screen now, `controls` (the pad and bomb button)
    /// sized again for it, then the fit.
    void refit(Engine& engine, kit::PadLayout& controls);

  private:
    Camera rule_;
};

}  // namespace kb::bomber
