/*
 * Runs the egg map menu: awake reads the stored level, derives the page range from it and builds
 * the buttons, whose handlers then load another screen or turn the page.
 */
#include "eggs/bando_menu_manager.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_scenes.h"
#include "eggs/egg_support.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::eggs {

void Bando_Menu_manager::awake() {
    _MakeInstance();
    level_max = session::pref_int(engine(), session::keys::kPageNum);
    if (level_max == 0)
        level_max = 1;
    // Integer division: level 45 gives 2, so the pages run from 0 to 2.
    page_max = level_max / 20;
    engine().time().time_scale = 1.0f;
    build_bando_menu_buttons(engine(), *this);
}

void Bando_Menu_manager::ThuThach() {
    engine().load_scene(session::screens::kEggEndless);
}

void Bando_Menu_manager::QuayLai() {
    engine().load_scene(session::screens::kMainMenu);
}

// Wraps after the last page: with page_max 2 the pages go 0, 1, 2, 0.
void Bando_Menu_manager::Next() {
    if (page_num < page_max) {
        page_num += 1;
    } else {
        page_num = 0;
    }
}

void Bando_Menu_manager::BanDo() {
    // Only a level below 1 is changed, so progress already in the session is kept.
    if (session::DontDestroy_manager* s = session::session_of(engine(), class_name());
        s != nullptr && s->level_text < 1)
        s->level_text = 1;
    engine().load_scene(session::screens::kEggMap);
}

void Bando_Menu_manager::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, level_max, page_max, page_num);
}

}  // namespace kb::eggs
