/*
 * Steps a position toward a target by handing the arguments to move_towards.
 */
#include "bomber/direction_chooser.h"

#include "bomber/grid_walker.h"

namespace kb::bomber {

Vec3 DirectionChooser::move_to(Vec3 from, Vec3 to, float max_step) {
    return move_towards(from, to, max_step);
}

}  // namespace kb::bomber
