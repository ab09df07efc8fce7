#include "eggs/eggs_module.h"

#include "eggs/egg_art.h"
#include "eggs/egg_pictures.h"
#include "eggs/egg_scenes.h"
#include "eggs/egg_templates.h"
#include "platform/core/engine.h"
#include "session/game_catalogue.h"
#include "session/scene_names.h"

namespace kb::eggs {

namespace {
constexpr const char* kIconSheet = "eggs_icon";
constexpr const char* kMusic = "Music/eggs";
}  // namespace

void register_module(Engine& engine) {
    namespace screens = session::screens;
    session::register_game(
        engine, {.name = "eggs",
                 .register_art = art::register_art,
                 .register_templates = register_templates,
                 .screens = {{screens::kEggEndless, build_game_play, kMusic},
                             {screens::kEggMap, build_bando_play, kMusic},
                             // The egg map menu's controller comes before the level select's own objects.
                             {screens::kLevelSelect, build_bando_menu_part, "", -1}},
                 // "Bando_Play" from the egg map game is its next level.
                 .routes = {{screens::kTank, {screens::kEggMap}, screens::kEggMap}},
                 .icon_sheet = kIconSheet,
                 .icon_painter = paint::game_icon,
                 .round_classes = {"GamePlayController", "Bando_PlayController"}});
}

}  // namespace kb::eggs
