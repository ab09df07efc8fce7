/*
 * Shows the nine level buttons and carries the choice into the next match. Unlike the lobby it
 * waits for no replies, so start makes the buttons in one loop. A press writes the level to the
 * session and then opens the player 1 scene; the size fields follow the screen through a resize
 * callback.
 */
#include "battle/lobby/multi_list_level.h"

#include <nlohmann/json.hpp>

#include "battle/lobby/battle_widgets.h"
#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"

namespace kb::battle {

void multi_list_level::start() {
    Engine& e = engine();
    GameObject* parent = e.find_any(kDefaultParent);
    if (!parent)
        e.log().write("multi_list_level: the scene has no object \"Default_Parent\"");
    ListScreen list =
        build_list_screen(e, parent, "Select Level", kit::click_handler(*this, &multi_list_level::f_home));
    h_btn = list.h_btn;
    w_btn = list.w_btn;
    fontsize = list.fontsize;
    group_battle = list.group_battle;
    Ref<multi_list_level> self(this);
    for (int k = 1; k <= kLevels; ++k) {
        // The names "go_1" to "go_9" let `place_list_screen` find the buttons again after a
        // resize. The handler holds its own copy of `k` and does nothing once the list is gone.
        element(e, resources::kButton, "go_" + std::to_string(k), group_battle.get(), {w_btn, h_btn},
                grid_position(k, w_btn, h_btn), "Level " + std::to_string(k), fontsize, [self, k] {
                    if (multi_list_level* list = self.get())
                        list->f_level(k);
                });
    }
    // Without a parent there is nothing to place again, so no resize callback is added.
    if (parent == nullptr)
        return;
    Ref<GameObject> kept(parent);
    kit::Relayout::of(e).add(token(), [this, kept](float w, float h) {
        if (GameObject* p = kept.get()) {
            const ListScreen sizes = place_list_screen(*p, w, h);
            h_btn = sizes.h_btn;
            w_btn = sizes.w_btn;
            fontsize = sizes.fontsize;
        }
    });
}

void multi_list_level::f_level(int k) {
    // Without a session the choice is not stored, but the scene still opens.
    if (session::DontDestroy_manager* s = session::session_of(engine(), "multi_list_level"))
        s->level_multi = k;
    engine().load_scene(session::screens::kBattlePlayer1);
}

void multi_list_level::f_home() {
    engine().load_scene(session::screens::kHomeAlias);
}

void multi_list_level::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, h_btn, w_btn, fontsize);
}

}  // namespace kb::battle
