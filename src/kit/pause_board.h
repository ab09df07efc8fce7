#pragma once

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

/// The pause (settings) board: while it is up the game's clock stands still.
/// Shows `board` (may be null) and stops time (time scale 0).
void open_pause(Engine& engine, GameObject* board);
/// Hides `board` (may be null) and lets time run again (time scale 1).
void close_pause(Engine& engine, GameObject* board);

}  // namespace kb::kit
