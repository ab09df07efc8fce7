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
/// Binds Escape, P and gamepad Start to the control that opens the pause board and to the one on the board
/// that closes it. A key reaches only a control a touch could reach, so with the board down they open it,
/// with the board up they close it.
void bind_pause_keys(Engine& engine, const char* open_control, const char* close_control);

}  // namespace kb::kit
