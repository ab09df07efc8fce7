/*
 * Places a battle figure's bomb on the field and turns its walking flags into the direction item
 * of a message.
 */
#include "battle/match/battle_figure.h"

#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"

namespace kb::battle {

PlacedBomb place_bomb(bomber::BomberFigure& figure, GameObject& self, int& count, int max,
                      const std::string& name) {
    PlacedBomb placed;
    if (!figure.tileBank)
        return placed;
    const Vec3 p = self.position();
    // Halves go to the even cell: x = 2.5 gives column 2, y = 3.5 gives row 4. The cell is filled
    // in even when no bomb follows, so callers have to test `bomb`.
    placed.c = round_half_even(p.x);
    placed.r = round_half_even(p.y);
    GameObject* cell = bomber::tile_at(*figure.tileBank, placed.c, placed.r);
    if (cell == nullptr || cell->active_self() || count >= max)
        return placed;
    Engine& engine = self.engine();
    placed.bomb = engine.instantiate(
        figure.bomb_ani, Vec3{static_cast<float>(placed.c), static_cast<float>(placed.r), 1.0f}, 0.0f);
    if (placed.bomb == nullptr)
        return placed;
    placed.bomb->set_name(name);
    // Counted only once the object exists, so a failed copy uses up none of `max`.
    count += 1;
    engine.audio().play(figure.dat_bom_sound);
    figure.di_xuyen = 1;
    figure.dat_bom_status = true;
    return placed;
}

const char* direction_item(const bomber::BomberFigure& figure) {
    const bomber::GridWalker& w = figure.walker;
    return w.move_up ? "u" : w.move_left ? "l" : w.move_right ? "r" : w.move_down ? "d" : "no";
}

}  // namespace kb::battle
