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
/// What losing the window's focus (or being minimised) does on a game screen.
enum class OnFocusLoss {
    pause,         ///< works the pause control, as P would (never through a board over it)
    keep_running,  ///< nothing: a game that another device shares runs on (only the sound stops)
};

/// Binds Escape, P and gamepad Start to the control that opens the pause board and to the one on the board
/// that closes it. A key reaches only a control a touch could reach, so with the board down they open it,
/// with the board up they close it. A focus loss works the opening control alone, by the same path.
void bind_pause_keys(Engine& engine, const char* open_control, const char* close_control,
                     OnFocusLoss on_focus_loss = OnFocusLoss::pause);

}  // namespace kb::kit
