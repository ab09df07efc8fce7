#pragma once

namespace kb {
class Engine;
}

namespace kb::battle {

/// Registers the match's templates (cells, containers, enemies and their copies, bombs and bomb figures,
/// the explosion pieces, effects, figures, pointers) under the paths of "battle/battle_paths.h".
void register_match_templates(Engine& engine);

}  // namespace kb::battle
