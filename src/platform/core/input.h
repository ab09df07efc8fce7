#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kb {

/// One pointer (the mouse is pointer 0, each touch finger its own id) as seen during this frame.
struct PointerState {
    bool down = false;      ///< held at the end of this frame's events
    bool pressed = false;   ///< went down during this frame
    bool released = false;  ///< went up during this frame
    Vec2 position;          ///< screen pixels, origin top left, y downward
};

enum class PointerEventKind { down, up, move };

/// A raw event queued by a front end (or the headless driver) for the next frame.
struct PointerEvent {
    PointerEventKind kind = PointerEventKind::move;
    int id = 0;
    Vec2 position;
};

/// The key names of the gamepad buttons that have no key of their own: the front end sends A as "Space"
/// and the d-pad (and the left stick) as the arrows, so they do what those keys do.
namespace pad_keys {
inline constexpr const char* kB = "Pad B";
inline constexpr const char* kStart = "Pad Start";
inline constexpr const char* kBack = "Pad Back";
}  // namespace pad_keys

struct KeyEvent {
    std::string key;  ///< SDL key name: "Left", "Space", "Z", "Escape", ...
    bool down = true;
};

struct WheelEvent {
    float dy = 0.0f;  ///< positive scrolls up
};

/// The window gained or lost the keyboard focus (lost also when it is minimised).
struct FocusEvent {
    bool focused = true;
};

/// What the player last pressed with: a pointer (mouse or touch) or a key (keyboard or gamepad button).
enum class InputDevice { pointer, keys };

/// Input state for the frame. Front ends queue events; the engine applies them at the start of a frame.
class Input {
  public:
    /// Queues a pointer event for the next frame.
    void queue(PointerEvent e) { pending_pointer_.push_back(e); }
    /// Queues a key event for the next frame.
    void queue(KeyEvent e) { pending_keys_.push_back(std::move(e)); }
    /// Queues a mouse wheel step for the next frame.
    void queue(WheelEvent e) { pending_wheel_ += e.dy; }
    /// Queues a focus change for the next frame.
    void queue(FocusEvent e) { pending_focus_.push_back(e); }
    /// The events queued for the next frame, in the order queued (a replay records them).
    const std::vector<PointerEvent>& pending_pointer() const { return pending_pointer_; }
    const std::vector<KeyEvent>& pending_keys() const { return pending_keys_; }
    float pending_wheel() const { return pending_wheel_; }
    const std::vector<FocusEvent>& pending_focus() const { return pending_focus_; }

    /// The primary pointer (the lowest id that is down, else pointer 0).
    const PointerState& primary() const;
    /// Pointer `id`, or an idle state when it has never been seen.
    const PointerState& pointer(int id) const;
    const std::map<int, PointerState>& pointers() const { return pointers_; }

    /// Held, and its press was not taken by a key handler (a board that answered it).
    bool key_held(std::string_view key) const {
        const std::string k(key);
        return held_.count(k) > 0 && taken_.count(k) == 0;
    }
    bool key_pressed(std::string_view key) const { return pressed_.count(std::string(key)) > 0; }
    bool key_released(std::string_view key) const { return released_.count(std::string(key)) > 0; }
    /// Wheel movement during this frame (positive up).
    float wheel() const { return wheel_; }
    /// False from a focus loss to the next focus gain.
    bool focused() const { return focused_; }
    /// The device of the latest press (a pointer going down or a key going down), kept across scenes;
    /// `pointer` before any press.
    InputDevice last_device() const { return last_device_; }

    /// Applies the queued events; called by the engine at the start of a frame. Returns the pointer events
    /// and the key changes (repeats dropped) in order so the engine can route them to the canvas UI.
    struct Applied {
        std::vector<PointerEvent> pointer;
        std::vector<KeyEvent> keys;
        std::vector<FocusEvent> focus;  ///< changes only (a repeated loss is dropped)
    };
    Applied begin_frame();

    /// Hides this frame's change of `key` from `key_pressed` and `key_released`, and a held key from
    /// `key_held` until it goes up: something (a board's keys) has answered it.
    void take(const std::string& key);

  private:
    std::vector<PointerEvent> pending_pointer_;
    std::vector<KeyEvent> pending_keys_;
    float pending_wheel_ = 0.0f;
    std::vector<FocusEvent> pending_focus_;
    std::map<int, PointerState> pointers_;
    std::set<std::string> held_, pressed_, released_, taken_;
    float wheel_ = 0.0f;
    bool focused_ = true;
    InputDevice last_device_ = InputDevice::pointer;
};

}  // namespace kb
