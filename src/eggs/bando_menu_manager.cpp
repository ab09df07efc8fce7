#include "eggs/bando_menu_manager.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_scenes.h"
#include "eggs/egg_support.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"

namespace kb::eggs {

void Bando_Menu_manager::awake() {
    _MakeInstance();
    level_max = pref_int(engine(), "page_num");
    if (level_max == 0)
        level_max = 1;
    page_max = level_max / 20;
    engine().time().time_scale = 1.0f;
    build_bando_menu_buttons(engine(), *this);
}

void Bando_Menu_manager::ThuThach() {
    engine().load_scene("GamePlay");
}

void Bando_Menu_manager::QuayLai() {
    engine().load_scene("MainMenu");
}

void Bando_Menu_manager::Next() {
    if (page_num < page_max) {
        page_num += 1;
    } else {
        page_num = 0;
    }
}

void Bando_Menu_manager::BanDo() {
    if (session::DontDestroy_manager* s = session_object(); s != nullptr && s->level_text < 1)
        s->level_text = 1;
    engine().load_scene("BanDo_Play");
}

void Bando_Menu_manager::write_state(nlohmann::json& out) const {
    out["level_max"] = level_max;
    out["page_max"] = page_max;
    out["page_num"] = page_num;
}

}  // namespace kb::eggs
