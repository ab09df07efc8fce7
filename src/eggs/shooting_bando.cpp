/*
 * Supplies the map game's answers to the hooks of the shared launcher, EggShooter: which grid and
 * controller it works with, where the wall and ceiling stand, and which colour comes next. Wall
 * line, ceiling row and lattice parity all derive from the grid's topwall_pos_y, so they stay in
 * step through descents and revives. Choosing the next colour is also the test for an emptied
 * board, and so it is here that a level is completed and progress stored.
 */
#include "eggs/shooting_bando.h"

#include <nlohmann/json.hpp>

#include "eggs/bando_play_controller.h"
#include "eggs/egg_support.h"
#include "eggs/eggs_gen_bando.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::eggs {

shooting_bando::shooting_bando() {
    ball_remain_name.fill(grid::kVisited);
}

void shooting_bando::awake() {
    EggShooter::awake();
    engine().time().target_frame_rate = 60;
    _MakeInstance();
}

EggGridOwner* shooting_bando::grid_owner() const {
    return EggsGen_BanDo::instances.get();
}

EggController* shooting_bando::controller() const {
    return Bando_PlayController::instances.get();
}

Vec2 shooting_bando::contact_point() const {
    return game_object().position().xy();
}

GameObject* shooting_bando::top_bar_reference() const {
    if (tileBank == nullptr)
        return nullptr;
    // Walks the bank backwards, so the result is the last active egg of the highest occupied row.
    // The loop stops before row 0.
    for (int i = static_cast<int>(tileBank->size()) - 1; i >= cols; --i) {
        GameObject* t = (*tileBank)[static_cast<std::size_t>(i)];
        if (t->active_self())
            return t;
    }
    return nullptr;
}

float shooting_bando::wall_line() {
    EggsGen_BanDo* g = EggsGen_BanDo::instances.get();
    current_wall_y = static_cast<float>(top_wall_y - (g != nullptr ? g->topwall_pos_y : 0));
    return current_wall_y;
}

int shooting_bando::ceiling_row() const {
    EggsGen_BanDo* g = EggsGen_BanDo::instances.get();
    return rows - 1 - (g != nullptr ? g->topwall_pos_y : 0) / 2;
}

int shooting_bando::lattice_parity() const {
    // The top row starts on the even columns; every descent moves the lattice by one row.
    EggsGen_BanDo* g = EggsGen_BanDo::instances.get();
    int rows_moved = g != nullptr ? g->topwall_pos_y / 2 : 0;
    // Revives lower topwall_pos_y and can make rows_moved negative. Adding 2 before the second
    // remainder keeps the result at 0 or 1: for -1 it goes -1, 1, 1.
    return ((rows_moved % 2) + 2) % 2;
}

void shooting_bando::choose_next_colour() {
    ball_remain_name.fill(grid::kVisited);
    int count = 0;
    if (tileBank != nullptr) {
        for (GameObject* t : *tileBank) {
            if (count == 8)
                break;
            if (!t->active_self())
                continue;
            bool listed = false;
            // Each colour is listed once, so the pick below is even between colours, however many
            // eggs of each remain.
            for (int k = 0; k < count; ++k)
                listed = listed || ball_remain_name[static_cast<std::size_t>(k)] == t->name();
            if (!listed)
                ball_remain_name[static_cast<std::size_t>(count++)] = t->name();
        }
    }
    if (count > 0) {
        int pick = engine().random().range(0, count);
        paint_egg(pre_shooting_ball.get(), grid::colour_of(ball_remain_name[static_cast<std::size_t>(pick)]));
        return;
    }
    session::DontDestroy_manager* s = session::session_of(engine(), class_name());
    int L = s != nullptr ? s->level_text : 1;
    // Progress only moves up: finishing level 3 with 10 stored changes neither value, while
    // finishing level 10 stores 11 and clears the play time.
    if (session::pref_int(engine(), session::keys::kMaxLevel) < L + 1) {
        session::set_pref_int(engine(), session::keys::kMaxLevel, L + 1);
        session::set_pref_int(engine(), session::keys::kPlayTime, 0);
    }
    // Moves on after a replayed level too; EggsGen_BanDo::start reads this number when it builds
    // the next grid.
    if (s != nullptr)
        s->level_text = L + 1;
    if (Bando_PlayController* c = Bando_PlayController::instances.get())
        c->isNewLevel = 1;
}

void shooting_bando::write_state(nlohmann::json& out) const {
    write_common_state(out);
    KB_STATE_FIELDS(out, isPause, current_wall_y, ball_remain_name);
}

}  // namespace kb::eggs
