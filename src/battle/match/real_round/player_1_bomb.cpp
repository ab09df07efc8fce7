/*
 * Lets a bomb block its cell, burn down and burst into explosion pieces. start() fixes the cell
 * index and the owner, and the later steps work from these. update() claims the cell and then runs
 * the fuse; a flame contact changes the fuse time alone, so the burst itself still happens in
 * update(). explode() frees the cell, sends its pieces through piece(), which both creates them
 * here and queues them for player 2, and finally destroys the bomb.
 */
#include "battle/match/real_round/player_1_bomb.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "battle/exchange/event_queues.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/real_round/real_round.h"
#include "bomber/blast_rays.h"
#include "bomber/bomb_fuse.h"
#include "bomber/bomber_figure.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

namespace tile = bomber::tile;

int player_1_bomb::published_angle(float degrees) {
    // The remainder keeps the sign of the angle, hence the correction below: -90 stays -90 and
    // becomes 270, while 450 gives 90 and 360 gives 0.
    const int d = static_cast<int>(std::lround(degrees)) % 360;
    return d < 0 ? d + 360 : d;
}

void player_1_bomb::start() {
    index_ = bomber::BombFuse::cell_index(game_object().position());
    // Must be read here, since update() renames the bomb to a brick and the owner could no longer
    // be told from the name.
    is_bom_player_2 = game_object().name() == kPlayer2BombName;
    if (const RealRound* round = RealRound::current())
        tileBank = round->field();
}

void player_1_bomb::update() {
    // Once the match is over the fuse stands still, so a bomb left on the field does not burst.
    if (const GamePlay_multi* match = MatchRound::running_match(); match && match->game_finish)
        return;
    GameObject* cell = tileBank ? bomber::tile_at_index(*tileBank, index_) : nullptr;
    // Done once, in the first frame that finds a cell. Without a field there is no cell to claim,
    // but the fuse below still burns.
    if (!occupied && cell != nullptr) {
        occupied = true;
        // Stone keeps its name, because the name is what marks it as unbreakable for flames and
        // for the release in explode().
        if (cell->name() != tile::stone)
            cell->set_name(std::string(tile::brick));
        cell->set_active(true);
        game_object().set_name(std::string(tile::brick));
    }
    if (bomber::BombFuse::burns_out(time_count, delta_time()))
        explode();
}

void player_1_bomb::piece(const std::string& path, std::string_view name, int c, int r, float degrees) {
    engine().instantiate(path, Vec3{static_cast<float>(c), static_cast<float>(r), 0.0f}, degrees);
    RealRound* round = RealRound::current();
    // The piece above exists on this device in any case; it is published just when a round with an
    // outbox is running.
    if (Player1EventQueue* outbox = round ? round->outbox() : nullptr) {
        round->count_published_piece();
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + string chain.
        std::string item = "+";
        item.append(name).append("-").append(std::to_string(c)).append("-").append(std::to_string(r));
        // The item ends in column, row and angle: a piece on column 3, row 5 turned by -90 ends in
        // "-3-5-270".
        item.append("-").append(std::to_string(published_angle(degrees)));
        outbox->add_bomb(item);
    }
}

void player_1_bomb::explode() {
    RealRound* round = RealRound::current();
    GamePlay_multi* match = round ? round->match() : nullptr;
    if (bomber::BomberFigure* p1 = round ? round->player() : nullptr)
        p1->boom_sound_status = true;
    // Read at the burst, not at placing, so a longer blast picked up while the fuse burns already
    // counts for this bomb. Without a match the length is 1.
    len_exp = match ? (is_bom_player_2 ? match->player_2_bom_dai : match->player_1_bom_dai) : 1;
    // Gives player 1 back one bomb to place. Player 2's bombs leave this count alone, and the test
    // keeps it from going below zero.
    if (match && !is_bom_player_2 && match->player_1_bomb_count > 0)
        match->player_1_bomb_count -= 1;
    GameObject* cell = tileBank ? bomber::tile_at_index(*tileBank, index_) : nullptr;
    // Ends the blocking begun in update(); a stone cell stays active.
    if (cell != nullptr && cell->name() != tile::stone)
        cell->set_active(false);
    // Splits the index into column and row: 2 * stride + 5 is column 5, row 2.
    const int c = index_ % bomber::grid::stride;
    const int r = index_ / bomber::grid::stride;
    piece(giua_anim, piece::centre, c, r, 0.0f);
    if (tileBank) {
        // The rays need the field to know where to stop, so without one the centre piece is the
        // whole explosion.
        bomber::BlastRays::cross(*tileBank, c, r, len_exp,
                                 [&](int col, int row, bomber::FlameKind kind, float degrees) {
                                     switch (kind) {
                                         case bomber::FlameKind::effect:
                                             piece(add_anim, piece::stopped, col, row, 0.0f);
                                             break;
                                         case bomber::FlameKind::segment:
                                             piece(ngang_anim, piece::middle, col, row, degrees);
                                             break;
                                         case bomber::FlameKind::tip:
                                             piece(ngon_anim, piece::tip, col, row, degrees);
                                             break;
                                     }
                                 });
    }
    engine().destroy(game_object());
}

void player_1_bomb::on_contact_begin(GameObject& other) {
    bomber::BombFuse::catch_flame(time_count, other);
}

void player_1_bomb::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, index_, time_count, len_exp, occupied, is_bom_player_2, giua_anim,
                    ngang_anim, ngon_anim, add_anim);
}

}  // namespace kb::battle
