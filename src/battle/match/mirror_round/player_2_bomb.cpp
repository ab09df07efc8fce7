/*
 * Removes a bomb figure when its time runs out or a flame touches it. Both ways lead through
 * vanish, which settles the bomb count.
 */
#include "battle/match/mirror_round/player_2_bomb.h"

#include <nlohmann/json.hpp>

#include "battle/match/gameplay_multi.h"
#include "battle/match/match_round.h"
#include "bomber/bomb_fuse.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

void player_2_bomb::update() {
    if (bomber::BombFuse::burns_out(time_count, delta_time(), kSeconds))
        vanish();
}

void player_2_bomb::on_contact_begin(GameObject& other) {
    if (bomber::BombFuse::is_flame(other))
        vanish();
}

void player_2_bomb::vanish() {
    // A second call before the object is gone must not lower the count again, so the flag is set
    // on the first.
    if (!bomb_destroy) {
        bomb_destroy = true;
        GamePlay_multi* match = MatchRound::running_match();
        if (own && match && match->player_2_bomb_count > 0)
            match->player_2_bomb_count -= 1;
    }
    engine().destroy(game_object());
}

void player_2_bomb::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, time_count, bomb_destroy, own);
}

}  // namespace kb::battle
