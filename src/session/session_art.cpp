#include "session/session_art.h"

#include <utility>

#include "kit/ui_art.h"
#include "platform/render/asset_registry.h"

namespace kb::session::art {

void register_game_icon(std::string sheet, render::PicturePainter painter, std::string label) {
    render::AssetRegistry::get().add_sheet(
        {std::move(sheet), kIconPixels, kIconPixels, kIconPixelsPerUnit, 1, 1, painter, {std::move(label)}});
}

void register_art() {
    kit::ui_art::register_art();
    render::AssetRegistry& r = render::AssetRegistry::get();
    using render::SoundShape;
    r.add_sound({"Sounds/put-bomb", 0.18f, SoundShape::falling_blip});
    r.add_sound({"Sounds/boom", 0.7f, SoundShape::thump});
    r.add_sound({"Sounds/click", 0.06f, SoundShape::click});
    r.add_sound({"Sounds/powerup", 0.35f, SoundShape::tune_up});
    r.add_sound({"Sounds/win", 0.9f, SoundShape::tune_up});
    r.add_sound({"Sounds/lose", 0.9f, SoundShape::tune_down});
    // Calm and warm for the home screen and the menus: I - vi - IV - V.
    r.add_music(
        {kMenuMusic, 96.0f, {3, 0, -4, -2}, false, 0.0f, 0.15f, {1, 0, 1, 2, 0, 1, 0, 0}, 11u, 0.15f});
}

}  // namespace kb::session::art
