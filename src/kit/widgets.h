#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "kit/ui_art.h"
#include "platform/core/game_object.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"
#include "platform/core/ui.h"

namespace kb {
class Engine;
}

/// Canvas pieces every game screen and menu builds from. Positions and sizes are in pixels; a position is
/// the element's centre offset from its anchor point of the parent rect.
namespace kb::kit {

/// Anchors of the parent rect: (0, 0) bottom left, (0.5, 0.5) centre, (1, 1) top right.
inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr Vec2 kTopRight{1.0f, 1.0f};

/// A full-screen canvas root (its rect follows the screen).
GameObject& make_canvas(Engine& engine, std::string name);

/// A canvas element under `parent` with the given anchored position and size in pixels.
GameObject& make_rect(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size);

/// A canvas text element.
GameObject& make_label(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                       std::string text, int font_size, HAlign halign = HAlign::center);

/// A canvas button with a picture of the "ui" sheet (a negative index: no picture) and a child label
/// "Text" filling it (no label when `text` is empty). `on_click` may be empty.
GameObject& make_button(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                        int picture, std::string text, int font_size, std::function<void()> on_click = {});

/// A canvas button carrying its own label (no child): a picture of the "ui" sheet and `text`.
GameObject& make_text_button(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                             int picture, std::string text, int font_size, std::function<void()> on_click);

/// A picture button showing `sheet`[`index`].
GameObject& make_icon_button(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                             std::string sheet, int index, std::function<void()> on_click);

/// A button for a template: as `make_button` at the origin with no parent and no click, and with an empty
/// child label "Text" (font size 24) when `with_label` is set, for the copies to fill.
GameObject& make_button_template(Engine& engine, std::string name, Vec2 size, int picture, bool with_label);

/// A copy of the template at `path` under `parent`, renamed, placed, and with `text` in `font_size` when it
/// has a label of its own; null (logged by the registry) when no such template exists.
GameObject* from_template(Engine& engine, std::string_view path, std::string name, GameObject* parent,
                          Vec2 position, Vec2 size, std::string text = {}, int font_size = 0);

/// The object's own label, or the first child's (a button's text); null when it has none.
TextLabel* label_of(GameObject& object);

/// Gives a canvas element its anchored position and size in pixels.
void set_rect(GameObject& object, Vec2 position, Vec2 size);

/// Hangs the element from `anchor` of its parent rect; returns the element.
GameObject& anchored(GameObject& object, Vec2 anchor);

/// Sets the text of the object's label (or its first child's); nothing for a missing object or label.
void set_text(GameObject* object, const std::string& text);
inline void set_text(const Ref<GameObject>& object, const std::string& text) {
    set_text(object.get(), text);
}

/// Shows or hides an object that may be missing.
void show(GameObject* object, bool shown);
inline void show(const Ref<GameObject>& object, bool shown) {
    show(object.get(), shown);
}

/// A control handler that calls `action` on the current `T::instances` object, when there is one (a game
/// screen's controls are built before the object they steer).
template <class T>
std::function<void()> instance_handler(void (T::*action)()) {
    return [action] {
        if (T* target = T::instances.get())
            (target->*action)();
    };
}
/// The same with `action` a callable on the object (`[](T& t) { t.press_UP(); }`), for an operation `T`
/// inherits: a pointer to a base's member, called on `T`, is what the sanitizer's type check refuses.
template <class T, class Action>
std::function<void()> instance_handler(Action action) {
    return [action] {
        if (T* target = T::instances.get())
            action(*target);
    };
}

/// A key and the named control it presses.
struct KeyBinding {
    const char* key;
    const char* control;
};
/// Binds each key to its control (as `Engine::bind_key` does).
void bind_keys(Engine& engine, std::initializer_list<KeyBinding> bindings);
/// The controls of a game's direction pad and its action button (fire or bomb).
struct PadControls {
    const char* up;
    const char* down;
    const char* left;
    const char* right;
    const char* action;
};
/// The keys every game plays with: the arrows and W, A, S, D press the pad, Space and Z the action button.
void bind_pad_keys(Engine& engine, const PadControls& pad);

/// A click handler that calls `action` on `behaviour` while the behaviour lives; empty for a null action.
template <class T>
std::function<void()> click_handler(T& behaviour, void (T::*action)()) {
    if (!action)
        return {};
    Ref<T> self(&behaviour);
    return [self, action] {
        if (T* target = self.get())
            (target->*action)();
    };
}

}  // namespace kb::kit
