/*
 * Holds the non-template half of the ray casting: the turn each flame piece gets, and the tests
 * the header's `ray` loop applies to every cell it reaches.
 */
#include "bomber/blast_rays.h"

#include "bomber/tile_names.h"
#include "platform/core/game_object.h"

namespace kb::bomber {

float BlastRays::rotation(Dir d, FlameKind kind) {
    switch (kind) {
        case FlameKind::effect:
            return 0.0f;
        case FlameKind::segment:
            return d == Dir::up || d == Dir::down ? 90.0f : 0.0f;
        case FlameKind::tip:
            switch (d) {
                case Dir::up:
                    return 0.0f;
                case Dir::down:
                    return 180.0f;
                case Dir::right:
                    return -90.0f;
                case Dir::left:
                    return 90.0f;
            }
    }
    // Reached only with a value outside the listed enumerators, since each listed case returns
    // above.
    return 0.0f;
}

bool BlastRays::stops_at_every_shown_tile(const GameObject& tile) {
    (void)tile;
    return false;
}

bool BlastRays::through_plain_bricks(const GameObject& tile) {
    return tile.name() == tile::brick;
}

// Reads the tile's own flag without a null check, because `ray` leaves before this for a missing
// tile.
bool BlastRays::shown(const GameObject* t) {
    return t->active_self();
}

}  // namespace kb::bomber
