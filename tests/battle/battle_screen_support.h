#pragma once

// Helpers shared by the battle screen tests: a world registered as the program registers it, and the text a
// battle board shows.

#include <string>

#include "app/register_all.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "support/test_world.h"

namespace kb::test {

/// Every screen and template of the program, registered in the program's order (so the shared resources
/// are the ones the program uses), on a 960 by 540 screen.
inline void prepare_program_world(TestWorld& world) {
    world.engine.screen().width = 960;
    world.engine.screen().height = 540;
    app::register_all(world.engine);
}

/// The text a battle board shows (its label "board_text").
inline std::string board_text(Engine& engine, const std::string& board) {
    GameObject* o = engine.find_any(board);
    GameObject* label = o ? o->find_child("board_text") : nullptr;
    TextLabel* t = label ? kit::label_of(*label) : nullptr;
    return t ? t->text : "<no text on " + board + ">";
}

}  // namespace kb::test
