/*
 * Describes the tank game to the session's game catalogue in a single call. The description
 * carries the art and template registration functions uncalled, the screen with its builder and
 * music, the icon's painter and the row on the game select.
 */
#include "tank/tank_module.h"

#include "platform/core/engine.h"
#include "session/game_catalogue.h"
#include "session/scene_names.h"
#include "tank/bando_play_scene.h"
#include "tank/tank_art.h"
#include "tank/tank_pictures.h"
#include "tank/tank_templates.h"

namespace kb::tank {

namespace {
constexpr const char* kIconSheet = "tank_icon";
}

void register_module(Engine& engine) {
    // kTank is both the key of the screen entry and the target of the select row; change them
    // together, or the row asks for a screen this game does not list.
    session::register_game(engine, {.name = "tank",
                                    .register_art = art::register_art,
                                    .register_templates = register_templates,
                                    .screens = {{session::screens::kTank, build_bando_play, "Music/tank"}},
                                    .icon_sheet = kIconSheet,
                                    .icon_painter = paint::game_icon,
                                    .select_row = session::SelectRow{.place = 0,
                                                                     .name = "go_tank",
                                                                     .text = "Armorix",
                                                                     .keys = {"1", "T"},
                                                                     .screen = session::screens::kTank,
                                                                     .kind_game = "tank"},
                                    .round_classes = {"player"}});
}

}  // namespace kb::tank
