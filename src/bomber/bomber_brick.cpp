/*
 * Passes a tile's contacts on to the shared `BrickRules`: `awake` prepares the sheets, `start`
 * takes the round's field, and the other object's tag selects the rule.
 */
#include "bomber/bomber_brick.h"

#include <nlohmann/json.hpp>

#include "bomber/round_context.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::bomber {

void bomber_brick::awake() {
    _MakeInstance();
    use_sheets();
}

void bomber_brick::start() {
    tileBank = round_field();
}

void bomber_brick::on_contact_begin(GameObject& other) {
    // The name is read at the moment of contact, so a tile renamed to stone ignores flames from
    // then on.
    if (other.tag() == "explo" && game_object().name() != tile::stone)
        hit_by_flame(engine(), game_object());
    else if (other.tag() == "player")
        taken_by_player(engine(), game_object());
}

void bomber_brick::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_brick_state(game_object(), out);
}

}  // namespace kb::bomber
