/*
 * Turns input events queued between frames into per-frame state. Starting a frame drops the
 * previous frame's presses and releases, applies the queued events in order and hands back the
 * pointer events along with only those key and focus events that changed something. A key can then
 * be taken, which removes it from this frame's presses and releases.
 */
#include "platform/core/input.h"

#include <utility>

namespace kb {

namespace {
const PointerState kIdle{};
}

const PointerState& Input::primary() const {
    for (const auto& [id, state] : pointers_) {
        // A pointer released this frame still counts, so its release is seen before the fallback
        // to pointer 0.
        if (state.down || state.pressed || state.released)
            return state;
    }
    return pointer(0);
}

const PointerState& Input::pointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? kIdle : it->second;
}

Input::Applied Input::begin_frame() {
    for (auto& [id, state] : pointers_) {
        state.pressed = false;
        state.released = false;
    }
    pressed_.clear();
    released_.clear();
    wheel_ = pending_wheel_;
    pending_wheel_ = 0.0f;

    Applied applied;
    applied.pointer = std::move(pending_pointer_);
    applied.keys = std::move(pending_keys_);
    pending_pointer_.clear();
    pending_keys_.clear();

    // A down and up queued together leave both pressed and released set with down false, so a
    // quick tap is not lost.
    for (const PointerEvent& e : applied.pointer) {
        PointerState& s = pointers_[e.id];
        s.position = e.position;
        if (e.kind == PointerEventKind::down) {
            s.down = true;
            s.pressed = true;
            last_device_ = InputDevice::pointer;
        } else if (e.kind == PointerEventKind::up) {
            s.down = false;
            s.released = true;
        }
    }
    // Only changes reach the caller: a key repeat while held is no new press.
    std::vector<KeyEvent> changes;
    for (KeyEvent& e : applied.keys) {
        if (e.down) {
            if (held_.insert(e.key).second) {
                pressed_.insert(e.key);
                last_device_ = InputDevice::keys;
                changes.push_back(std::move(e));
            }
        } else if (held_.erase(e.key) > 0) {
            // A release with no recorded press is dropped; a real one also ends any taking of the
            // key.
            released_.insert(e.key);
            taken_.erase(e.key);
            changes.push_back(std::move(e));
        }
    }
    applied.keys = std::move(changes);
    for (const FocusEvent& e : std::exchange(pending_focus_, {})) {
        if (e.focused == focused_)
            continue;
        focused_ = e.focused;
        applied.focus.push_back(e);
    }
    return applied;
}

void Input::take(const std::string& key) {
    pressed_.erase(key);
    released_.erase(key);
    // A key already up again needs no mark, since no later release would clear it.
    if (held_.count(key) > 0)
        taken_.insert(key);
}

}  // namespace kb
