#include "tank/award.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::tank {

const char* const award::kinds = "battu_khoa_xeng_sao_min_mang_sung_thuyen__";

void award::start() {
    started_ = true;
    const std::vector<std::string> list = split(kinds, '_');
    const int index = parse_int(game_object().name());
    // An index outside the list names a power-up without effect.
    const std::string entry = index >= 0 && static_cast<std::size_t>(index) < list.size()
                                  ? list[static_cast<std::size_t>(index)]
                                  : "";
    game_object().set_name("award_" + entry);
}

void award::update() {
    const float dt = delta_time();
    tt += dt;
    all_tt += dt;
    if (tt <= 0.5f)
        return;
    SpriteRenderer* sr = game_object().sprite();
    if (z == 1) {
        if (sr)
            sr->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
        z = 0;
        tt = 0.4f;
    } else {
        if (sr)
            sr->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        z = 1;
        tt = 0.0f;
    }
}

void award::on_contact_begin(GameObject& other) {
    // Until it has its kind name a tank could not use it, so it is not taken yet either.
    if (!started_)
        return;
    if (other.name() == "player" || other.name() == "enemy")
        engine().destroy(game_object());
}

void award::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, tt, all_tt, z);
    out["sr"] = game_object().sprite() ? game_object().sprite()->index : -1;
}

}  // namespace kb::tank
