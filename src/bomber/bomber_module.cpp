/*
 * Describes the one-player bomber game to the session in a single registration. The art and
 * template functions and the scene builder are handed over as callbacks, not called here. The same
 * screen constant ties the selection row to the scene it opens, and the music name must match the
 * one the art registration adds.
 */
#include "bomber/bomber_module.h"

#include "bomber/bomber_art.h"
#include "bomber/bomber_pictures.h"
#include "bomber/bomber_scene.h"
#include "bomber/bomber_templates.h"
#include "platform/core/engine.h"
#include "session/game_catalogue.h"
#include "session/scene_names.h"

namespace kb::bomber {

namespace {
// The art registration adds no sheet of this name; its painter travels beside it in the
// description below.
constexpr const char* kIconSheet = "bomber_icon";
}

void register_module(Engine& engine) {
    session::register_game(engine,
                           {.name = "bomber",
                            .register_art = art::register_art,
                            .register_templates = register_templates,
                            .screens = {{session::screens::kBomber, build_bomber_scene, "Music/bomber"}},
                            .icon_sheet = kIconSheet,
                            .icon_painter = paint::game_icon,
                            .select_row = session::SelectRow{.place = 1,
                                                             .name = "go_1_player",
                                                             .text = "Fuzelo\n1 Player",
                                                             .keys = {"2"},
                                                             .screen = session::screens::kBomber,
                                                             .kind_game = "bomber",
                                                             .playing_mode = "classic"},
                            .round_classes = {"GamePlay_manager_bomb_new"}});
}

}  // namespace kb::bomber
