/*
 * Turns an explosion into flame objects. The middle piece is made directly; for a ray, BlastRays
 * walks the cells and calls back with the place, kind and rotation of a piece.
 */
#include "bomber/flame_burst.h"

#include "bomber/blast_rays.h"
#include "platform/core/engine.h"

namespace kb::bomber {

void FlameTemplates::middle(Engine& engine, Vec3 position) const {
    engine.instantiate(giua_anim, position, 0.0f);
}

void FlameTemplates::ray(Engine& engine, const TileBank& bank, int c, int r, Dir d, int length,
                         PassRule passes) const {
    BlastRays::ray(
        bank, c, r, d, length,
        [&](int col, int row, FlameKind kind, float rot) {
            const std::string& path = kind == FlameKind::effect ? add_anim
                                      : kind == FlameKind::tip  ? ngon_anim
                                                                : ngang_anim;
            // A cell is one unit wide, so column and row serve as the position.
            engine.instantiate(path, Vec3{static_cast<float>(col), static_cast<float>(row), 0.0f}, rot);
        },
        passes);
}

}  // namespace kb::bomber
