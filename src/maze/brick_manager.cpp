/*
 * Answers contacts on one brick tile. The mode is looked up at each contact: outside the new mode,
 * or with no manager, flames and the player go to the shared brick rules, while in the new mode
 * the tile handles flames itself and ignores the player.
 */
#include "maze/brick_manager.h"

#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/round_context.h"
#include "bomber/tile_names.h"
#include "maze/gameplay_manager.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::maze {

void brick_manager::awake() {
    _MakeInstance();
    use_sheets();
}

void brick_manager::start() {
    tileBank = bomber::round_field();
}

void brick_manager::on_contact_begin(GameObject& other) {
    GameObject& self = game_object();
    const GamePlay_manager* manager = GamePlay_manager::instances.get();
    if (manager == nullptr || !manager->is_new_mode) {
        if (other.tag() == "explo" && self.name() != bomber::tile::stone)
            hit_by_flame(engine(), self);
        else if (other.tag() == "player")
            taken_by_player(engine(), self);
        return;
    }
    if (other.tag() == "explo" && self.name() == bomber::tile::brick) {
        self.add_sprite(ballsSprites, bomber::art::floor_sprite);
        self.set_active(false);
        // Tiles are told apart by name, so after this the brick test above no longer matches and
        // another flame changes nothing.
        self.set_name(std::string(bomber::tile::empty));
    }
}

void brick_manager::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_brick_state(game_object(), out);
}

}  // namespace kb::maze
