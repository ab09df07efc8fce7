#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui_art.h"
#include "kit/widgets.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

/// One control of a round's top bar (or of the corner where a game keeps it): named `name`, `size` pixels,
/// centred at `position` from its parent's `anchor` point. It is a copy of the template `from`, or, with
/// `from` empty, a button built in place: a picture button of `icon_sheet` (with `text` empty) or a blue
/// text button of the "ui" sheet. It shows picture `icon` of `icon_sheet` (-1: its own look) and `text`
/// in `font` pixels; a click runs `pressed` (may be empty); `field` (may be null) keeps it.
struct TopBarItem {
    std::string name;
    std::string_view from;
    Vec2 position;
    Vec2 size;
    int icon = -1;
    std::string text;
    int font = 0;
    std::function<void()> pressed;
    Ref<GameObject>* field = nullptr;
    Vec2 anchor = kCentre;
    std::string icon_sheet = ui_art::kIconSheet;
};

/// Builds `items` under `parent` (null: at the root), in order, and returns them. Stops at an item whose
/// template is missing (logged by the registry): the result then ends with a null.
std::vector<GameObject*> build_top_bar(Engine& engine, GameObject* parent,
                                       const std::vector<TopBarItem>& items);

/// Gives the items built from `items` under `parent` (null: at the root), found by name, the places, sizes,
/// anchors and fonts of `items` (worked out again for a new screen size); texts, pictures and handlers stay.
void place_top_bar(Engine& engine, GameObject* parent, const std::vector<TopBarItem>& items);

/// A counter of the round bar below: a label showing `text`, kept in `field` (may be null).
struct TopBarCounter {
    std::string name;
    std::string text;
    Ref<GameObject>* field = nullptr;
};
/// The bar of a grid round (the bomber games'): sound and settings buttons at the right end; the pad's
/// larger and smaller buttons, then up to four counters, from the left.
struct RoundTopBar {
    std::function<void()> sound;
    std::function<void()> settings;
    std::function<void()> larger;
    std::function<void()> smaller;
    /// Keeps the sound button (may be null).
    Ref<GameObject>* sound_field = nullptr;
    std::vector<TopBarCounter> counters;
};
/// The items of `bar` along the top edge of a screen `width` x `height` pixels: every item 0.08 H high,
/// a button as wide, a counter twice as wide, texts in floor(0.4 x 0.08 H).
std::vector<TopBarItem> round_top_bar(float width, float height, const RoundTopBar& bar);

}  // namespace kb::kit
