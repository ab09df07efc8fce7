/*
 * Keeps the round's tally of enemies and carries out an enemy's death. Figure and manager are
 * reached through the current RoundContext, and a missing context, figure, manager or session
 * skips just its own share of the work.
 */
#include "bomber/enemy_rules.h"

#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "bomber/round_context.h"
#include "bomber/round_state.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::bomber::enemy_rules {

bool off_inner_field(Vec3 p) {
    return p.x < 0.5f || p.x > static_cast<float>(grid::cols) + 0.5f || p.y < 0.5f ||
           p.y > static_cast<float>(grid::rows) + 0.5f;
}

void lose_one() {
    RoundContext* round = RoundContext::current();
    if (BomberFigure* player = round ? round->player() : nullptr)
        player->enemy_remain -= 1;
}

void flame_death(Engine& engine, GameObject& self, bool& die_status, const std::string& die_ani) {
    RoundContext* round = RoundContext::current();
    RoundState* manager = round ? round->round() : nullptr;
    if (manager)
        manager->chaos_status = true;
    // The flag guards only the count: when two flames touch the enemy before it is removed,
    // enemy_remain drops once, while score and effect follow for both calls.
    if (!die_status) {
        lose_one();
        die_status = true;
    }
    if (session::DontDestroy_manager* session = session::session_of(engine, "enemy")) {
        session->score_int += 100;
        if (manager)
            manager->show_score(session->score_int);
    }
    if (GameObject* fx = engine.instantiate(die_ani, self.position(), 0.0f))
        engine.destroy(*fx, 0.75f);
    engine.destroy(self);
}

}  // namespace kb::bomber::enemy_rules
