#include "battle/battle_module.h"

#include "battle/battle_scenes.h"
#include "battle/battle_templates.h"
#include "battle/lobby/battle_widgets.h"
#include "bomber/bomber_art.h"
#include "platform/core/engine.h"
#include "session/scene_names.h"

namespace kb::battle {

void register_module(Engine& engine) {
    register_widget_templates(engine);
    bomber::art::register_art();
    register_match_templates(engine);
    SceneRegistry& scenes = engine.scenes();
    scenes.add_part(session::screens::kBattleLobby, build_lobby_scene);
    scenes.add_part(session::screens::kBattleLevels, build_level_list_scene);
    scenes.add_part(session::screens::kBattlePlayer1, build_player1_match_scene);
    scenes.add_part(session::screens::kBattlePlayer2, build_player2_match_scene);
}

}  // namespace kb::battle
