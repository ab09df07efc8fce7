/*
 * Fills the shared asset registry with the pictures, animation, sounds and music of the egg game.
 * The four egg and ball sheets differ only in name, painter and picture names, so they come from
 * one table and a loop; the rest are added one by one.
 */
#include "eggs/egg_art.h"

#include <string>
#include <vector>

#include "eggs/egg_pictures.h"
#include "eggs/egg_symbols.h"
#include "platform/render/asset_registry.h"

namespace kb::eggs::art {

void register_art() {
    render::AssetRegistry& r = render::AssetRegistry::get();
    // The egg and ball sheets, eight colours each, and their copies with each colour's symbol.
    const std::vector<std::string> colours = {"red",  "orange", "yellow", "green",
                                              "cyan", "blue",   "purple", "pink"};
    // Keeps the order of the plain colours, so one index means the same colour in either sheet:
    // index 1 is "orange" and "orange triangle".
    const std::vector<std::string> symbols = {"red circle",    "orange triangle", "yellow square",
                                              "green diamond", "cyan star",       "blue cross",
                                              "purple ring",   "pink heart"};
    const struct {
        const char* name;
        render::PicturePainter paint;
        // A reference, so the name lists must outlive this table; both are locals declared before
        // it.
        const std::vector<std::string>& names;
    } egg_sheets[] = {{"eggs_resource", paint::egg_picture, colours},
                      {"balls_resource", paint::ball_picture, colours},
                      {kEggSymbolsSheet, paint::egg_symbol_picture, symbols},
                      {kBallSymbolsSheet, paint::ball_symbol_picture, symbols}};
    for (const auto& sheet : egg_sheets)
        r.add_sheet({sheet.name, 64, 64, 32.0f, 8, 8, sheet.paint, sheet.names});
    r.add_sheet({"change_texture", 64, 64, 64.0f, 2, 2, paint::egg_texture_picture, {"eggs", "balls"}});
    // The animation below plays these four in order at 11 a second, and 4 / 11 gives its 0.36 s.
    r.add_sheet(
        {"egg_pop", 96, 96, 40.0f, 4, 4, paint::egg_pop_picture, {"flash", "burst", "spread", "fade"}});
    // 0.36 s: the pop effect's life.
    r.add_animation({"egg_pop", "egg_pop", {0, 1, 2, 3}, 11.0f, false});
    r.add_sound({"Sounds/shoot", 0.12f, render::SoundShape::zap});
    r.add_sound({"Sounds/pop", 0.12f, render::SoundShape::rising_blip});
    // Light bells.
    r.add_music(
        {"Music/eggs", 108.0f, {-2, -7, -5, 0}, false, 0.0f, 0.05f, {2, 1, 0, 1, 2, 0, 1, 1}, 67u, 0.2f});
}

}  // namespace kb::eggs::art
