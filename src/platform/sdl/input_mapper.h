#pragma once

#include <map>
#include <string>

#include <SDL.h>

#include "platform/core/input.h"
#include "platform/core/viewport.h"

namespace kb::sdl {

/// Turns SDL events into the engine's input: the mouse is pointer 0, each touch finger its own pointer
/// (1, 2, ... while it is down), keys by their SDL key names, and game controllers as keys: d-pad or left
/// stick "Left", "Right", "Up", "Down", A "Space", and B, Start and Back by the names in `pad_keys`. A key
/// name held by several sources (an arrow key and the d-pad) goes down with the first and up with the
/// last.
/// Where a mouse button, mouse motion or touch event points, in screen pixels (see `InputMapper::handle`);
/// (0, 0) for other events.
Vec2 pointer_on_screen(const SDL_Event& event, const Viewport& view, float pixels_per_point);

class InputMapper {
  public:
    InputMapper() = default;
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;
    ~InputMapper();

    /// Queues what `event` means into `input`. Pointer positions are mapped from the window (mouse
    /// coordinates times `pixels_per_point`, touches as fractions of the whole drawable) into the screen
    /// through `view`. True when the event was input.
    bool handle(const SDL_Event& event, Input& input, const Viewport& view, float pixels_per_point = 1.0f);
    /// As above for a window whose drawable is exactly the screen of `screen_w` by `screen_h` pixels.
    bool handle(const SDL_Event& event, Input& input, int screen_w, int screen_h) {
        return handle(event, input, Viewport::fit(screen_w, screen_h, screen_w, screen_h));
    }

    /// Opens every game controller already attached (later ones are opened as they arrive).
    void open_controllers();
    /// Releases everything held (the window lost focus).
    void release_all(Input& input);

    /// Game controllers open now.
    std::size_t controller_count() const { return controllers_.size(); }

  private:
    void key(Input& input, const std::string& name, bool down);
    void axis(Input& input, SDL_JoystickID id, int axis, int value);
    int finger_pointer(SDL_FingerID finger, bool allocate);

    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<std::string, int> held_;
    std::map<std::pair<SDL_JoystickID, int>, int> stick_;  // -1, 0 or 1 per controller and axis
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace kb::sdl
