#include "bomber/blast_rays.h"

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
    return 0.0f;
}

bool BlastRays::shown(const GameObject* t) {
    return t->active_self();
}

}  // namespace kb::bomber
