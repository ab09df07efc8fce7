/*
 * Turns a list of control descriptions into canvas objects and later moves those same objects to
 * fit a new screen size. `round_top_bar` works out the list from the screen size, `build_top_bar`
 * makes one object per entry, and `place_top_bar` finds the objects again by name. A resize
 * therefore needs a list with the same names under the same parent.
 */
#include "kit/top_bar.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "kit/canvas_templates.h"
#include "platform/core/engine.h"

namespace kb::kit {

namespace {

// Returns null just for a named template that is missing; with `from` empty the button is made in
// place.
GameObject* build_item(Engine& engine, GameObject* parent, const TopBarItem& item) {
    if (item.from.empty()) {
        GameObject& built = item.text.empty()
                                ? make_icon_button(engine, item.name, parent, item.position, item.size,
                                                   item.icon_sheet, item.icon, item.pressed)
                                : make_text_button(engine, item.name, parent, item.position, item.size,
                                                   ui_art::button_blue, item.text, item.font, item.pressed);
        return &anchored(built, item.anchor);
    }
    GameObject* o =
        from_template(engine, item.from, item.name, parent, item.position, item.size, item.text, item.font);
    if (o == nullptr)
        return nullptr;
    anchored(*o, item.anchor);
    // Picture 0 is a real picture, so only a negative number keeps the template's own look.
    if (item.icon >= 0)
        o->add_sprite(item.icon_sheet, item.icon);
    if (item.pressed) {
        // A template may already carry a button, which is then reused; a plain label gets one here
        // and becomes clickable.
        Button& button = o->button() ? *o->button() : o->add_button();
        button.on_click = item.pressed;
    }
    return o;
}

}  // namespace

std::vector<GameObject*> build_top_bar(Engine& engine, GameObject* parent,
                                       const std::vector<TopBarItem>& items) {
    std::vector<GameObject*> built;
    for (const TopBarItem& item : items) {
        GameObject* o = build_item(engine, parent, item);
        // Stored before the null test, so a failed build is visible to the caller as the last
        // entry.
        built.push_back(o);
        if (o == nullptr)
            break;
        if (item.field)
            *item.field = o;
    }
    return built;
}

void place_top_bar(Engine& engine, GameObject* parent, const std::vector<TopBarItem>& items) {
    for (const TopBarItem& item : items) {
        GameObject* o = parent ? parent->find_child(item.name) : engine.find_any(item.name);
        // An item that was not built, such as one after a failed template, is skipped.
        if (o == nullptr)
            continue;
        set_rect(anchored(*o, item.anchor), item.position, item.size);
        if (TextLabel* label = label_of(*o); label && item.font > 0)
            label->font_size = item.font;
    }
}

std::vector<TopBarItem> round_top_bar(float width, float height, const RoundTopBar& bar) {
    // At height 720, u is 57.6, the font is floor(23.04) = 23 and y is 360 - 28.8 = 331.2, so the
    // items touch the top edge at 360.
    const float u = 0.08f * height;
    const int font = static_cast<int>(std::floor(0.4f * u));
    const float y = 0.5f * height - 0.5f * u;
    const float left = -0.45f * width;
    std::vector<TopBarItem> items = {
        {"sound_Btn",
         kIconButtonTemplate,
         {0.5f * width - 3 * u, y},
         {u, u},
         0,
         "",
         font,
         bar.sound,
         bar.sound_field},
        {"go_setting", kIconButtonTemplate, {0.5f * width - 1.5f * u, y}, {u, u}, 4, "", font, bar.settings},
        {"go_big", kButtonTemplate, {left + u, y}, {u, u}, 2, "", font, bar.larger},
        {"go_small", kButtonTemplate, {left + 2.4f * u, y}, {u, u}, 3, "", font, bar.smaller},
    };
    // The counters' centres, in bar heights from the left end.
    constexpr float kCounterAt[] = {4.1f, 6.3f, 8.5f, 10.7f};
    // Counters past the fourth have no place and are dropped. Centres lie 2.2 u apart and each
    // label is 2 u wide, which leaves a gap of 0.2 u.
    for (std::size_t i = 0; i < bar.counters.size() && i < std::size(kCounterAt); ++i) {
        const TopBarCounter& c = bar.counters[i];
        items.push_back({c.name,
                         kLabelTemplate,
                         {left + kCounterAt[i] * u, y},
                         {2 * u, u},
                         -1,
                         c.text,
                         font,
                         {},
                         c.field});
    }
    return items;
}

}  // namespace kb::kit
