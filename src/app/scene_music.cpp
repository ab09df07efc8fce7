/*
 * Ties a music loop to each registered screen by adding a scene part that sets it, and gives the
 * engine its click sound. The loop is chosen by screen name, and related screens share one, as the
 * three maze screens do.
 */
#include "app/scene_music.h"

#include <string>

#include "platform/core/engine.h"
#include "session/scene_names.h"

namespace kb::app {

namespace {

/// The game screens' loops; every other screen (home, menus, lists, level select) plays the menu loop.
const char* music_for(const std::string& screen) {
    namespace s = session::screens;
    if (screen == s::kTank)
        return "Music/tank";
    if (screen == s::kBomber)
        return "Music/bomber";
    if (screen == s::kBattlePlayer1 || screen == s::kBattlePlayer2)
        return "Music/battle";
    if (screen == s::kMazeClassic || screen == s::kMazeNew || screen == s::kMazeContinue)
        return "Music/maze";
    if (screen == s::kEggEndless || screen == s::kEggMap)
        return "Music/eggs";
    return "Music/menu";
}

}  // namespace

void register_scene_music(Engine& engine) {
    engine.set_click_sound("Sounds/click");
    for (const std::string& screen : engine.scenes().screens()) {
        // Copied into a string that the part captures by value, since the part runs after this
        // loop has ended.
        const std::string music = music_for(screen);
        engine.scenes().add_part(screen, [music](Engine& e) { e.audio().set_music(music); });
    }
}

}  // namespace kb::app
