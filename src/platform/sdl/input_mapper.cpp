/*
 * Translates SDL events into queued pointer, wheel and key events. Keyboard keys, controller
 * buttons and stick directions all pass through one hold count per key name, so sources that share
 * a name act as a single key. Fingers get small pointer numbers for as long as they touch, and
 * sticks are reduced to a direction per axis before they become keys. The maps of counts,
 * directions and fingers carry over from event to event, so downs and ups have to reach the same
 * mapper.
 */
#include "platform/sdl/input_mapper.h"

#include <cmath>
#include <set>

namespace kb::sdl {

namespace {

// The stick counts as pushed past half way, and as back once under a third (so it does not flicker).
constexpr int kStickOn = 16384;
// Between the two limits the last direction stands: a value of 17000 presses, falling to 12000
// keeps the key down, and 10000 releases it.
constexpr int kStickOff = 10923;

// A null makes the caller report the event as not handled. The names match SDL's keyboard names
// where a key should be shared, so A and the space bar add to the same count.
const char* button_key(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "Left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "Right";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "Up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "Down";
        case SDL_CONTROLLER_BUTTON_A:
            return "Space";
        case SDL_CONTROLLER_BUTTON_B:
            return pad_keys::kB;
        case SDL_CONTROLLER_BUTTON_START:
            return pad_keys::kStart;
        case SDL_CONTROLLER_BUTTON_BACK:
            return pad_keys::kBack;
        default:
            return nullptr;
    }
}

}  // namespace

// Mouse positions are scaled to drawable pixels first: x 100 at 2 pixels per point becomes 200.
// Touches come as fractions from 0 to 1, so x 0.25 on a surface 800 wide is also 200. Both then go
// through the viewport.
Vec2 pointer_on_screen(const SDL_Event& e, const Viewport& view, float pixels_per_point) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return view.to_screen(Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)} *
                                  pixels_per_point);
        case SDL_MOUSEMOTION:
            return view.to_screen(Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)} *
                                  pixels_per_point);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return view.to_screen({e.tfinger.x * static_cast<float>(view.surface_width),
                                   e.tfinger.y * static_cast<float>(view.surface_height)});
        default:
            return {};
    }
}

InputMapper::~InputMapper() {
    for (auto& [id, c] : controllers_)
        SDL_GameControllerClose(c);
}

void InputMapper::open_controllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i))
            continue;
        // Device indices shift as controllers come and go, so the map is keyed by instance id,
        // which stays the same while a device is attached and is what later events carry.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // SDL counts repeated opens of one controller, and each would need its own close; skipping
        // known ids keeps it at one open and one close.
        if (controllers_.count(id))
            continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i))
            controllers_[id] = c;
    }
}

// Only the change from 0 to 1 and back to 0 is queued. With the arrow key and d-pad both on
// "Left", the count goes 1, 2, 1, 0 and the game sees one down and one up. An up at count 0 is
// ignored.
void InputMapper::key(Input& input, const std::string& name, bool down) {
    if (name.empty())
        return;
    int& count = held_[name];
    if (down) {
        if (count++ == 0)
            input.queue(KeyEvent{name, true});
    } else if (count > 0) {
        if (--count == 0)
            input.queue(KeyEvent{name, false});
    }
}

// With the counts at zero, the real key-up that may arrive later queues nothing. Clearing the
// stick state makes a stick that is still pushed count as a new press at its next motion event.
void InputMapper::release_all(Input& input) {
    for (auto& [name, count] : held_) {
        if (count > 0)
            input.queue(KeyEvent{name, false});
        count = 0;
    }
    stick_.clear();
}

void InputMapper::axis(Input& input, SDL_JoystickID id, int which, int value) {
    if (which != SDL_CONTROLLER_AXIS_LEFTX && which != SDL_CONTROLLER_AXIS_LEFTY)
        return;
    int& state = stick_[{id, which}];
    int next = state;
    if (std::abs(value) >= kStickOn)
        next = value < 0 ? -1 : 1;
    else if (std::abs(value) < kStickOff)
        next = 0;
    if (next == state)
        return;
    const bool horizontal = which == SDL_CONTROLLER_AXIS_LEFTX;
    // Stick y grows downward.
    auto name = [horizontal](int dir) -> std::string {
        return horizontal ? (dir < 0 ? "Left" : "Right") : (dir < 0 ? "Up" : "Down");
    };
    // The old direction is released before the new one is pressed, so a stick thrown from left to
    // right in one event never holds both keys.
    if (state != 0)
        key(input, name(state), false);
    if (next != 0)
        key(input, name(next), true);
    state = next;
}

int InputMapper::finger_pointer(SDL_FingerID finger, bool allocate) {
    if (auto it = fingers_.find(finger); it != fingers_.end())
        return it->second;
    if (!allocate)
        return -1;
    std::set<int> used;
    for (auto& [f, id] : fingers_)
        used.insert(id);
    // Takes the lowest free number, starting at 1 because 0 is the mouse. If fingers 1 and 2 are
    // down and 1 lifts, the next finger becomes 1 while the other stays 2.
    int id = 1;
    while (used.count(id))
        ++id;
    fingers_[finger] = id;
    return id;
}

bool InputMapper::handle(const SDL_Event& e, Input& input, const Viewport& view, float pixels_per_point) {
    const Vec2 at = pointer_on_screen(e, view, pixels_per_point);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as fingers; the mouse copies SDL makes of them are not a second pointer.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            input.queue(PointerEvent{
                e.type == SDL_MOUSEBUTTONDOWN ? PointerEventKind::down : PointerEventKind::up, 0, at});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return false;
            input.queue(PointerEvent{PointerEventKind::move, 0, at});
            return true;
        case SDL_MOUSEWHEEL:
            input.queue(WheelEvent{e.wheel.preciseY});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const bool down = e.type == SDL_FINGERDOWN;
            // Only a touch-down may claim a number; a motion or lift from a finger not seen going
            // down gets -1 and is dropped.
            int id = finger_pointer(e.tfinger.fingerId, down);
            if (id < 0)
                return false;
            PointerEventKind kind = down                     ? PointerEventKind::down
                                    : e.type == SDL_FINGERUP ? PointerEventKind::up
                                                             : PointerEventKind::move;
            input.queue(PointerEvent{kind, id, at});
            if (kind == PointerEventKind::up)
                fingers_.erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats must not reach the hold count: they would raise it several times for one
            // key-up, and the key would stay down.
            if (e.key.repeat)
                return true;
            key(input, SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            // The added event carries a device index, not an instance id, so all devices are
            // scanned again and those already open are skipped.
            open_controllers();
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* name = button_key(e.cbutton.button)) {
                key(input, name, e.type == SDL_CONTROLLERBUTTONDOWN);
                return true;
            }
            return false;
        case SDL_CONTROLLERAXISMOTION:
            axis(input, e.caxis.which, e.caxis.axis, e.caxis.value);
            return true;
        default:
            return false;
    }
}

}  // namespace kb::sdl
