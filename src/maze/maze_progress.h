#pragma once

namespace kb {
class Engine;
}

namespace kb::maze {

/// A maze level is passed: the session's `level` grows by 1 and the stored "max_level" (the highest level
/// reached) is raised to it when below.
void pass_level_once(Engine& engine);

}  // namespace kb::maze
