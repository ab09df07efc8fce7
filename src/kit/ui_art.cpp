/*
 * Registers the four sheets the kit draws, tying each sheet name to its size, its painter and the
 * names of its pictures.
 */
#include "kit/ui_art.h"

#include "kit/ui_pictures.h"
#include "platform/render/asset_registry.h"

namespace kb::kit::ui_art {

void register_art() {
    render::AssetRegistry& r = render::AssetRegistry::get();
    // Canvas pictures fill their rects whatever their size.
    r.add_sheet({kIconSheet,
                 64,
                 64,
                 64.0f,
                 5,
                 5,
                 paint::icon_picture,
                 {"sound on", "sound off", "pad larger", "pad smaller", "pause"}});
    // The names stand in picture order and must agree with the numbers in ui_art.h and the cases
    // of `ui_picture`. The five empty names hold the places of pictures 12 to 16: without them
    // "level tile" would move from 17 to 12 and every later name would be wrong too.
    r.add_sheet({kSheet,
                 128,
                 128,
                 100.0f,
                 33,
                 8,
                 paint::ui_picture,
                 {"blue button",
                  "green button",
                  "orange button",
                  "board",
                  "up",
                  "down",
                  "left",
                  "right",
                  "fire",
                  "bomb",
                  "joystick base",
                  "joystick knob",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "level tile",
                  "locked level",
                  "star",
                  "heart",
                  "close",
                  "home",
                  "replay",
                  "next",
                  "play",
                  "Kabloom logo",
                  "Wheelzo logo",
                  "dim",
                  "white",
                  "reward video",
                  "pause",
                  "key focus"}});
    // The two backdrops hold one picture each, so their painters ignore the index they are given.
    r.add_sheet({kFieldBackdropSheet, 256, 256, 100.0f, 1, 1, paint::field_backdrop, {"field background"}});
    r.add_sheet({kBackdropSheet, 512, 256, 100.0f, 1, 1, paint::screen_backdrop, {"screen background"}});
}

}  // namespace kb::kit::ui_art
