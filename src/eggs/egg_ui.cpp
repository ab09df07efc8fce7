/*
 * Builds the canvas pieces of the egg screens as game objects: a builder creates the object, gives
 * it a UI rect, adds its sprite or text and returns a reference for further setup. The canvas root
 * carries a ControlTouches component, and both button builders climb to that root so that a press
 * is reported there. A button therefore has to be created under a finished canvas, because the
 * lookup happens once, while the button is being built.
 */
#include "eggs/egg_ui.h"

#include "eggs/control_touches.h"
#include "eggs/egg_support.h"
#include "platform/core/engine.h"

namespace kb::eggs::ui {

namespace {
/// Lets the canvas know when a pointer goes down on this button (see ControlTouches).
void note_presses(GameObject& o) {
    // Climbs to the topmost ancestor, so a button nested in a board still finds the component that
    // canvas() put on the root. Under a root without one, on_press stays as it was.
    GameObject* root = &o;
    while (root->parent() != nullptr)
        root = root->parent();
    if (ControlTouches* touches = root->get<ControlTouches>()) {
        // The handler keeps a plain pointer to the component, so the root must outlive every press
        // of this button.
        o.button()->on_press = [touches] { touches->note_press(); };
    }
}
}  // namespace

GameObject& canvas(Engine& engine, const std::string& name) {
    GameObject& root = engine.create_object(name);
    UiRect& rect = root.add_ui({}, {0.0f, 0.0f});
    rect.stretch = true;
    root.add<ControlTouches>();
    return root;
}

GameObject& board(Engine& engine, const std::string& name, GameObject& parent, Vec2 size, bool shown) {
    GameObject& o = engine.create_object(name, &parent);
    o.add_ui({}, size);
    o.add_sprite(kUiSheet, session::art::ui::board);
    o.set_tag(kBoardTag);
    o.set_active(shown);
    return o;
}

GameObject& backdrop(Engine& engine, const std::string& name, GameObject& parent) {
    GameObject& o = engine.create_object(name, &parent);
    UiRect& rect = o.add_ui({}, {0.0f, 0.0f});
    rect.stretch = true;
    o.add_sprite(kUiSheet, session::art::ui::dim);
    o.set_tag(kBoardTag);
    o.set_active(false);
    return o;
}

GameObject& label(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                  Vec2 size, const std::string& text, int font_size) {
    GameObject& o = engine.create_object(name, &parent);
    UiRect& rect = o.add_ui(position, size);
    rect.anchor = anchor;
    o.add_text(text, font_size);
    return o;
}

GameObject& button(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, const std::string& text, std::function<void()> on_click) {
    GameObject& o = engine.create_object(name, &parent);
    UiRect& rect = o.add_ui(position, size);
    rect.anchor = anchor;
    o.add_sprite(kUiSheet, session::art::ui::button_blue);
    // The font follows the button's height with the fraction cut off: a button 60 pixels high
    // gives 25.2, so size 25.
    o.add_text(text, static_cast<int>(size.y * 0.42f));
    o.add_button().on_click = std::move(on_click);
    note_presses(o);
    return o;
}

GameObject& icon_button(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor,
                        Vec2 position, Vec2 size, const std::string& sheet, int index,
                        std::function<void()> on_click) {
    GameObject& o = engine.create_object(name, &parent);
    UiRect& rect = o.add_ui(position, size);
    rect.anchor = anchor;
    o.add_sprite(sheet, index);
    o.add_button().on_click = std::move(on_click);
    note_presses(o);
    return o;
}

}  // namespace kb::eggs::ui
