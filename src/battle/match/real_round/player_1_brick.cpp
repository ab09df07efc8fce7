/*
 * Changes a map cell when a flame or a figure touches it and queues the change for player 2. The
 * cell's state lives in its object's name and active flag: a hidden item becomes a revealed one
 * under a first flame, and a revealed one becomes inactive floor when it burns or is taken.
 * on_contact_begin() picks the path, hit_by_flame() handles the flames, and taken_by() raises the
 * powers of the figure that came. Both find the outbox through queue() and still change the cell
 * when there is none.
 */
#include "battle/match/real_round/player_1_brick.h"

#include <nlohmann/json.hpp>

#include "battle/exchange/event_queues.h"
#include "battle/match/battle_paths.h"
#include "battle/match/real_round/real_round.h"
#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

namespace tile = bomber::tile;
namespace art = bomber::art;

namespace {

// Links the item name that follows the hidden prefix to the event sent and the picture shown when
// a flame uncovers it.
struct Uncover {
    std::string_view item;
    std::string_view event;
    int sprite;  // of "chara_item_edit_1"
};
constexpr Uncover kUncovers[] = {{"di_nhanh", "anim_dinhanh", 2},
                                 {"di_xuyen", "anim_dixuyen", 17},
                                 {"them_bom", "anim_thembomb", 1},
                                 {"bom_dai", "anim_bomdai", 0}};

std::string cell_text(const GameObject& self) {
    const Vec3 p = self.position();
    // Rounding to the nearest cell absorbs small offsets in the position: 2.98 and 5.01 give
    // "3-5".
    return std::to_string(round_half_even(p.x)) + "-" + std::to_string(round_half_even(p.y));
}

// Null without a current round, so callers test the result before adding to it.
Player1EventQueue* queue() {
    const RealRound* round = RealRound::current();
    return round ? round->outbox() : nullptr;
}

}  // namespace

void player_1_brick::awake() {
    instances.make(this);
    use_sheets();
    if (brick_anim.empty())
        brick_anim = std::string(path::brick_anim);
}

void player_1_brick::on_contact_begin(GameObject& other) {
    if (other.tag() == "explo") {
        if (game_object().name() != tile::stone)
            hit_by_flame();
    } else if (other.name() == "player_1") {
        taken_by(true);
    } else if (other.name() == "player_2") {
        taken_by(false);
    }
}

void player_1_brick::hit_by_flame() {
    GameObject& self = game_object();
    Engine& e = engine();
    // A copy on purpose: `item` below points into it, and set_name() replaces the object's own
    // name.
    const std::string name = self.name();
    Player1EventQueue* q = queue();
    bool uncovered = false;
    // True when the name starts with the hidden prefix.
    if (name.rfind(tile::hidden_prefix, 0) == 0) {
        const std::string_view item = std::string_view(name).substr(tile::hidden_prefix.size());
        for (const Uncover& u : kUncovers) {
            if (item == u.item) {
                crumble(e, self);
                // The new name makes the cell takeable in taken_by(), and it no longer matches the
                // hidden prefix, so the next flame burns the item. The cell stays active
                // meanwhile.
                self.set_name(std::string(tile::revealed_prefix) + std::string(u.item));
                self.add_sprite(new_Sprites, u.sprite);
                // For "bom_dai" on column 3, row 5 this queues "+anim_bomdai-3-5".
                if (q)
                    q->add_brick(std::string("+").append(u.event).append("-").append(cell_text(self)));
                uncovered = true;
                break;
            }
        }
    }
    if (!uncovered) {
        // A plain brick breaks; an uncovered item burns; a brick hiding the extra life simply becomes floor.
        if (name == tile::brick)
            crumble(e, self);
        self.add_sprite(ballsSprites, art::floor_sprite);
        // An inactive cell is also what taken_by() refuses, so a burnt item cannot be picked up
        // even though its name stays.
        self.set_active(false);
        if (q)
            q->add_brick("+disable-" + cell_text(self));
    }
    self.local_scale = {6.0f, 6.0f, 1.0f};
}

void player_1_brick::taken_by(bool player_1) {
    GameObject& self = game_object();
    const std::string& name = self.name();
    if (!self.active_self() || name.rfind(tile::revealed_prefix, 0) != 0)
        return;
    const RealRound* round = RealRound::current();
    // The pointers lead to the values of whichever figure took the item. They may be null, as they
    // are tested before use below.
    const FigurePowers powers = round ? round->powers_of(player_1) : FigurePowers{};
    float* speed = powers.speed;
    int* bom_max = powers.bom_max;
    int* bom_dai = powers.bom_dai;
    std::string pick_up;
    if (name == "canmoveB_di_nhanh") {
        // The limit is tested before the step, so 7.0 still rises to 7.5, where it stops. At the
        // limit the item is used up all the same.
        if (speed && *speed <= 7.1f)
            *speed += 0.5f;
        // The item carries the resulting value, not the increase.
        pick_up = "+speed-" + format_short(speed ? *speed : 0.0f);
    } else if (name == "canmoveB_di_xuyen") {
        if (powers.di_xuyen && powers.di_xuyen_store)
            *powers.di_xuyen = *powers.di_xuyen_store = 1;
        pick_up = "+di_xuyen-1";
    } else if (name == "canmoveB_them_bom") {
        if (bom_max)
            *bom_max += 1;
        pick_up = "+bom_max-" + std::to_string(bom_max ? *bom_max : 0);
    } else if (name == "canmoveB_bom_dai") {
        // Tested before adding, so 4 becomes 5 and 5 stays; the bomb count above has no such
        // limit.
        if (bom_dai && *bom_dai <= 4)
            *bom_dai += 1;
        pick_up = "+bom_dai-" + std::to_string(bom_dai ? *bom_dai : 0);
    } else {
        // An unknown revealed name leaves before any change, so the cell stays as it is and
        // nothing is queued.
        return;
    }
    self.add_sprite(ballsSprites, art::floor_sprite);
    // Also prevents a second pick-up: a later contact fails the active test at the top.
    self.set_active(false);
    if (Player1EventQueue* q = queue()) {
        q->add_brick("+disable-" + cell_text(self));
        // Player 2's device learns its new values only from these items.
        if (!player_1)
            q->add_brick(pick_up);
    }
}

void player_1_brick::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_brick_state(game_object(), out);
}

}  // namespace kb::battle
