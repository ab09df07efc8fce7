#pragma once

#include <string>

#include "bomber/direction.h"
#include "bomber/grid.h"
#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::bomber {

/// The flame templates of a bomb and the pieces they make when it explodes: the middle flame on the
/// bomb and its rays, shared by every bomb class of the bomber games.
struct FlameTemplates {
    /// Which shown tiles a ray passes with a flame (see `BlastRays`).
    using PassRule = bool (*)(const GameObject& tile);

    std::string giua_anim;   ///< middle flame
    std::string ngang_anim;  ///< ray segment
    std::string ngon_anim;   ///< ray tip
    std::string add_anim;    ///< blast effect on the tile that stops a ray

    /// The middle flame at `position`, unrotated.
    void middle(Engine& engine, Vec3 position) const;
    /// One ray of `length` cells from column `c`, row `r`.
    void ray(Engine& engine, const TileBank& bank, int c, int r, Dir d, int length, PassRule passes) const;
};

}  // namespace kb::bomber
