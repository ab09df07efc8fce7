/*
 * Decides what a field tile becomes when a flame hits it or the player takes it. The tile's state
 * is its object name: a flame turns a plain brick into floor, a covered gate into a closed one and
 * a hidden power-up into a revealed one, and a second flame burns that power-up. Taking a revealed
 * power-up raises the stored value first and then the running round's copies, where a round
 * exists. `use_sheets` must run before either, since both draw from the sheets it names.
 */
#include "bomber/brick_rules.h"

#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/bomber_figure.h"
#include "bomber/round_context.h"
#include "bomber/round_state.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::bomber {

namespace {

// `word` is what follows the hidden prefix in a tile's name, and `sprite` is the picture shown
// once it is uncovered.
struct Reveal {
    std::string_view word;
    int sprite;
};
// The item sprites of "chara_item_edit_1".
constexpr Reveal kReveals[] = {
    {"di_nhanh", 2}, {"di_xuyen", 17}, {"them_bom", 1}, {"bom_dai", 0}, {"them_mang", 3},
};

}  // namespace

void BrickRules::use_sheets() {
    ballsSprites = std::string(art::main_sheet);
    new_Sprites = std::string(art::item_sheet);
}

void BrickRules::crumble(Engine& engine, GameObject& self) const {
    // If no effect can be made the tile still changes; just the animation is left out.
    if (GameObject* fx = engine.instantiate(brick_anim, self.position(), 0.0f))
        engine.destroy(*fx, 0.36f);
}

void BrickRules::hit_by_flame(Engine& engine, GameObject& self) const {
    // A copy, because `word` below is a view into it and must outlive the renaming of the object.
    const std::string name = self.name();
    if (name == tile::brick) {
        crumble(engine, self);
        self.add_sprite(ballsSprites, art::floor_sprite);
        self.set_active(false);
    } else if (name == tile::gate) {
        crumble(engine, self);
        self.set_name(std::string(tile::gate_closed));
        self.add_sprite(ballsSprites, art::gate_sprite);
    } else if (name == tile::gate_open || name == tile::gate_closed) {
        // The gate stays as it is.
    } else {
        bool revealed = false;
        // True only for a match at position 0, so the prefix elsewhere in a name does not count.
        if (name.rfind(tile::hidden_prefix, 0) == 0) {
            const std::string_view word = std::string_view(name).substr(tile::hidden_prefix.size());
            for (const Reveal& r : kReveals) {
                if (word == r.word) {
                    crumble(engine, self);
                    // Only the prefix changes: a hidden "them_bom" keeps its word and shows
                    // picture 1. The new name is what `taken_by_player` looks for, and it no
                    // longer matches here, so the next flame burns it.
                    self.set_name(std::string(tile::revealed_prefix) + std::string(word));
                    self.add_sprite(new_Sprites, r.sprite);
                    revealed = true;
                    break;
                }
            }
        }
        if (!revealed) {
            // A power-up lying on the floor (or any other name) burns.
            self.set_active(false);
            self.add_sprite(ballsSprites, art::floor_sprite);
        }
    }
    self.local_scale = {6.0f, 6.0f, 1.0f};
}

void BrickRules::taken_by_player(Engine& engine, GameObject& self) const {
    engine.log().write("col player");
    const std::string& name = self.name();
    // Either pointer may be null outside a round; the stored values are still updated then.
    RoundContext* round = RoundContext::current();
    BomberFigure* player = round ? round->player() : nullptr;
    RoundState* manager = round ? round->round() : nullptr;
    if (name == "canmoveB_di_nhanh") {
        float v = session::pref_real(engine, session::keys::kSpeed);
        // The limit is tested before the step, so 7.0 still rises to 7.5, while 7.5 stays. The
        // bomber's own speed moves by the same step and only together with the stored one.
        if (v <= 7.1f) {
            v = v + 0.5f;
            if (player)
                player->speed += 0.5f;
        }
        session::set_pref_real(engine, session::keys::kSpeed, v);
        engine.log().write("brick speed " + format_short(v));
    } else if (name == "canmoveB_di_xuyen") {
        session::set_pref_int(engine, session::keys::kDiXuyen, 1);
        if (player) {
            player->di_xuyen = 1;
            player->di_xuyen_store = 1;
        }
    } else if (name == "canmoveB_them_bom") {
        const int n = session::pref_int(engine, session::keys::kBomMax) + 1;
        session::set_pref_int(engine, session::keys::kBomMax, n);
        if (manager)
            manager->bom_max = n;
    } else if (name == "canmoveB_bom_dai") {
        const int stored = session::pref_int(engine, session::keys::kBomDai);
        // At 5 the length no longer grows, but the power-up is still used up below.
        if (stored < 5) {
            const int n = stored + 1;
            session::set_pref_int(engine, session::keys::kBomDai, n);
            if (manager)
                manager->bom_dai = n;
        }
    } else if (name == "canmoveB_them_mang") {
        session::set_pref_int(engine, session::keys::kLifeLeft,
                              session::pref_int(engine, session::keys::kLifeLeft) + 1);
        if (session::DontDestroy_manager* session = session::session_of(engine, "bomber_brick")) {
            // The session counts lives apart from the stored number, and the display shows the
            // session's count.
            session->life_left += 1;
            if (manager)
                manager->show_lives(session->life_left);
        }
    } else {
        // Leaves bricks and gates untouched; falling through would hide them as if they had been
        // taken.
        return;
    }
    self.add_sprite(ballsSprites, art::floor_sprite);
    self.set_active(false);
}

void BrickRules::write_brick_state(const GameObject& self, nlohmann::json& out) const {
    KB_STATE_FIELDS(out, brick_anim, ballsSprites, new_Sprites);
    out["name"] = self.name();
    out["shown"] = self.active_self();
}

}  // namespace kb::bomber
