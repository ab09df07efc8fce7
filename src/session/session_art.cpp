/*
 * Fills the asset registry with the shared picture sheets, sound effects and menu music. A sheet
 * entry joins a name, sizes and picture names to a painter function, which is handed over here and
 * not called. Screens then refer to a picture by its sheet name and index.
 */
#include "session/session_art.h"

#include "platform/render/asset_registry.h"
#include "session/menu_pictures.h"

namespace kb::session::art {

void register_art() {
    render::AssetRegistry& r = render::AssetRegistry::get();
    // Canvas pictures fill their rects whatever their size.
    r.add_sheet({std::string(icon_sheet),
                 64,
                 64,
                 64.0f,
                 5,
                 5,
                 paint::icon_picture,
                 {"sound on", "sound off", "pad larger", "pad smaller", "pause"}});
    // The names stand in index order and must match the constants in `art::ui`: "star" is entry
    // 19, as is `ui::star`. A new picture needs its name at the end, the count of 33 raised, a
    // constant and a case in the painter; inserting one earlier would shift the indices after it.
    r.add_sheet({std::string(ui_sheet),
                 128,
                 128,
                 100.0f,
                 33,
                 8,
                 paint::ui_picture,
                 {"blue button",   "green button",  "orange button", "board",        "up",
                  "down",          "left",          "right",         "fire",         "bomb",
                  "joystick base", "joystick knob", "tank game",     "bomber game",  "battle game",
                  "egg game",      "maze game",     "level tile",    "locked level", "star",
                  "heart",         "close",         "home",          "replay",       "next",
                  "play",          "Kabloom logo",  "Wheelzo logo",  "dim",          "white",
                  "reward video",  "pause",         "key focus"}});
    r.add_sheet({std::string(field_backdrop_sheet),
                 256,
                 256,
                 100.0f,
                 1,
                 1,
                 paint::field_backdrop,
                 {"field background"}});
    // Twice as wide as the field backdrop at the same 100 pixels per unit: 5.12 by 2.56 world
    // units at scale 1.
    r.add_sheet({std::string(screen_backdrop_sheet),
                 512,
                 256,
                 100.0f,
                 1,
                 1,
                 paint::screen_backdrop,
                 {"screen background"}});

    using render::SoundShape;
    r.add_sound({"Sounds/put-bomb", 0.18f, SoundShape::falling_blip});
    r.add_sound({"Sounds/boom", 0.7f, SoundShape::thump});
    r.add_sound({"Sounds/click", 0.06f, SoundShape::click});
    r.add_sound({"Sounds/powerup", 0.35f, SoundShape::tune_up});
    // Shares the `tune_up` shape with "Sounds/powerup"; only the number differs, 0.9 against 0.35.
    r.add_sound({"Sounds/win", 0.9f, SoundShape::tune_up});
    r.add_sound({"Sounds/lose", 0.9f, SoundShape::tune_down});
    // Calm and warm for the home screen and the menus: I - vi - IV - V.
    r.add_music(
        {"Music/menu", 96.0f, {3, 0, -4, -2}, false, 0.0f, 0.15f, {1, 0, 1, 2, 0, 1, 0, 0}, 11u, 0.15f});
}

}  // namespace kb::session::art
