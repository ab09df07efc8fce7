/*
 * Finds field tiles by cell or index, giving null outside the bank, and judges from a tile's
 * active state and name prefix whether a bomber or an enemy may step onto it.
 */
#include "bomber/grid.h"

#include "bomber/tile_names.h"
#include "platform/core/game_object.h"

namespace kb::bomber {

GameObject* tile_at(const TileBank& bank, int c, int r) {
    // The column needs its own check: column 17 of row 0 would give index 17, the first cell of
    // row 1.
    if (!grid::on_field(c, r))
        return nullptr;
    return tile_at_index(bank, grid::index(c, r));
}

GameObject* tile_at_index(const TileBank& bank, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= bank.size())
        return nullptr;
    return bank[static_cast<std::size_t>(i)];
}

namespace tile {

bool stops_walker(std::string_view name) {
    return name.substr(0, 6) == "nomove";
}

bool brick_like(std::string_view name) {
    return name.substr(0, 13) == brick;
}

bool bomber_may_enter(const GameObject* t, bool walk_through) {
    // Off the field or before the build there is nothing to walk on.
    if (t == nullptr)
        return false;
    if (!t->active_self())
        return true;
    const std::string& name = t->name();
    return !stops_walker(name) || (walk_through && brick_like(name));
}

bool enemy_may_enter(const GameObject* t, bool pass_brick) {
    if (t == nullptr)
        return false;
    if (!t->active_self())
        return true;
    // Unlike the bomber, an enemy is stopped by an active tile of whatever name, bar bricks when
    // pass_brick is set.
    return pass_brick && brick_like(t->name());
}

}  // namespace tile

}  // namespace kb::bomber
