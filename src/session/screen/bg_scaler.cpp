/*
 * Scales two backgrounds from one measured width, that of "background_game"; if that object or its
 * picture is missing, both scales stay as they were.
 */
#include "session/screen/bg_scaler.h"

#include "platform/core/engine.h"
#include "platform/render/asset_registry.h"

namespace kb::screen {

float sprite_world_width(const GameObject& object) {
    const SpriteRenderer* sr = object.sprite();
    if (!sr)
        return 0.0f;
    // A nonzero drawn width takes precedence over the sheet's natural width.
    if (sr->size.x != 0.0f)
        return sr->size.x;
    const render::SheetInfo* sheet = render::AssetRegistry::get().sheet(sr->sheet);
    return sheet ? sheet->natural_size().x : 0.0f;
}

void BGScaler::start() {
    GameObject* game = engine().find("background_game");
    if (!game) {
        engine().log().write("BGScaler: no object \"background_game\"");
        return;
    }
    const float w = sprite_world_width(*game);
    if (w <= 0.0f) {
        engine().log().write("BGScaler: \"background_game\" has no picture");
        return;
    }
    game->local_scale = {26.0f / w, 26.0f / w, game->local_scale.z};
    if (GameObject* all = engine().find("background_all")) {
        const Screen& s = engine().screen();
        // The casts keep the aspect ratio fractional. A 1600 by 800 screen with w = 26 gives k = 2
        // × 52 / 26 = 4, hence a scale of (16, 4).
        const float k = static_cast<float>(s.width) / static_cast<float>(s.height) * 52.0f / w;
        all->local_scale = {4.0f * k, k, all->local_scale.z};
    }
}

}  // namespace kb::screen
