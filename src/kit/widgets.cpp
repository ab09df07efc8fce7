/*
 * Builds canvas elements by creating an object, giving it a rect and then adding text, a picture
 * or a button, and offers helpers that find and change those pieces later. The labels and buttons
 * start from make_rect, while from_template copies a registered template and then fills the copy.
 * Both template copies and set_text reach a text through label_of, so callers need not know
 * whether it sits on the element or on a child.
 */
#include "kit/widgets.h"

#include <utility>

#include "platform/core/engine.h"

namespace kb::kit {

GameObject& make_canvas(Engine& engine, std::string name) {
    GameObject& canvas = engine.create_object(std::move(name));
    UiRect& ui = canvas.add_ui({}, {0.0f, 0.0f});
    // With stretch set the rect follows its parent area, which is why the size above can be zero.
    ui.stretch = true;
    return canvas;
}

GameObject& make_rect(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size) {
    GameObject& o = engine.create_object(std::move(name), parent);
    o.add_ui(position, size);
    return o;
}

GameObject& make_label(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                       std::string text, int font_size, HAlign halign) {
    GameObject& o = make_rect(engine, std::move(name), parent, position, size);
    TextLabel& label = o.add_text(std::move(text), font_size);
    label.halign = halign;
    return o;
}

GameObject& make_button(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                        int picture, std::string text, int font_size, std::function<void()> on_click) {
    GameObject& o = make_rect(engine, std::move(name), parent, position, size);
    if (picture >= 0)
        o.add_sprite(ui_art::kSheet, picture);
    Button& button = o.add_button();
    button.on_click = std::move(on_click);
    // An empty text creates no child at all, so a later set_text on such a button finds no label
    // and changes nothing.
    if (!text.empty()) {
        GameObject& label = engine.create_object("Text", &o);
        UiRect& ui = label.add_ui({}, {0.0f, 0.0f});
        // Stretched over the button, the label needs no size of its own.
        ui.stretch = true;
        label.add_text(std::move(text), font_size);
    }
    return o;
}

GameObject& make_text_button(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                             int picture, std::string text, int font_size, std::function<void()> on_click) {
    GameObject& o = make_rect(engine, std::move(name), parent, position, size);
    if (picture >= 0)
        o.add_sprite(ui_art::kSheet, picture);
    // The text goes on the button object itself, where label_of finds it before looking at
    // children.
    o.add_text(std::move(text), font_size);
    o.add_button().on_click = std::move(on_click);
    return o;
}

GameObject& make_icon_button(Engine& engine, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                             std::string sheet, int index, std::function<void()> on_click) {
    GameObject& o = make_rect(engine, std::move(name), parent, position, size);
    // The picture is added without a test for a negative index, unlike in the two makers above, so
    // pass a real index.
    o.add_sprite(std::move(sheet), index);
    o.add_button().on_click = std::move(on_click);
    return o;
}

GameObject& make_button_template(Engine& engine, std::string name, Vec2 size, int picture, bool with_label) {
    // make_button skips the label for an empty text, so a single space forces the child into
    // being; it is cleared again below. Without a label the lookup returns null and there is
    // nothing to clear.
    GameObject& o =
        make_button(engine, std::move(name), nullptr, {}, size, picture, with_label ? " " : "", 24);
    if (TextLabel* label = label_of(o))
        label->text.clear();
    return o;
}

GameObject* from_template(Engine& engine, std::string_view path, std::string name, GameObject* parent,
                          Vec2 position, Vec2 size, std::string text, int font_size) {
    GameObject* o = engine.instantiate(path, parent);
    if (!o)
        return nullptr;
    o->set_name(std::move(name));
    set_rect(*o, position, size);
    // The arguments replace the template's own text and font size even when left at their
    // defaults: a call without them leaves the label empty with size 0.
    if (TextLabel* label = label_of(*o)) {
        label->text = std::move(text);
        label->font_size = font_size;
    }
    return o;
}

// Looks at the object first, then at its direct children in order, and returns the first text
// found. With a picture child followed by a text child, the second one's label is returned;
// grandchildren are not searched.
TextLabel* label_of(GameObject& object) {
    if (TextLabel* own = object.text())
        return own;
    for (GameObject* child : object.children()) {
        if (TextLabel* label = child->text())
            return label;
    }
    return nullptr;
}

void set_rect(GameObject& object, Vec2 position, Vec2 size) {
    // An object without a rect gets one here, so the call also works on a bare object.
    UiRect* ui = object.ui() ? object.ui() : &object.add_ui();
    ui->anchored_position = position;
    ui->size = size;
}

// Only the anchor changes; the stored position is now measured from the new point. In a 400 x 300
// parent, position (50, -20) hung from the top left corner puts the centre at (50, 280) from the
// bottom left.
GameObject& anchored(GameObject& object, Vec2 anchor) {
    UiRect* ui = object.ui() ? object.ui() : &object.add_ui();
    ui->anchor = anchor;
    return object;
}

void set_text(GameObject* object, const std::string& text) {
    if (object == nullptr)
        return;
    if (TextLabel* label = label_of(*object))
        label->text = text;
}

void show(GameObject* object, bool shown) {
    if (object != nullptr)
        object->set_active(shown);
}

void bind_keys(Engine& engine, std::initializer_list<KeyBinding> bindings) {
    for (const KeyBinding& b : bindings)
        engine.bind_key(b.key, b.control);
}

void bind_pad_keys(Engine& engine, const PadControls& pad) {
    bind_keys(engine, {{"Up", pad.up},
                       {"W", pad.up},
                       {"Down", pad.down},
                       {"S", pad.down},
                       {"Left", pad.left},
                       {"A", pad.left},
                       {"Right", pad.right},
                       {"D", pad.right},
                       {"Space", pad.action},
                       {"Z", pad.action}});
}

}  // namespace kb::kit
