/*
 * Looks `name` up again every frame, so a changed name takes effect at the next update, and an
 * unknown one clears the animation. Without an animator nothing plays and the state reports an
 * empty string.
 */
#include "session/screen/test.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/state_fields.h"
#include "platform/render/asset_registry.h"

namespace kb::screen {

void test::start() {
    animator = game_object().animator();
}

void test::update() {
    if (!animator)
        return;
    if (render::AssetRegistry::get().has_animation(name))
        animator->play(name);
    else
        animator->animation.clear();
}

void test::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, name);
    out["animator"] = animator ? animator->animation : std::string();
}

}  // namespace kb::screen
