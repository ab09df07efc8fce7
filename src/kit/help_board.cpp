#include "kit/help_board.h"

#include <algorithm>
#include <cmath>

#include "kit/board.h"
#include "kit/key_navigator.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {

namespace {

/// The keys every game shares, under each game's own lines.
constexpr const char* kEveryGame =
    "\n\nEsc, P or gamepad Start: pause\n"
    "Arrows and Tab: choose a button    Return, Space or A: press it\n"
    "F1 or gamepad Back: this board    F11: full screen    F12: screenshot";

}  // namespace

namespace {

/// Where the "?" button of `pause_panel` sits on a screen `w` x `h`, from the panel's centre, and its side.
struct HelpCorner {
    Vec2 position;
    float side;
};
HelpCorner help_corner(const Engine& engine, const GameObject& pause_panel, float w, float h) {
    // The part of the panel on screen: some pause boards reach past its edges.
    const Engine::ScreenRect panel = engine.screen_rect(pause_panel);
    const float right = std::min(panel.centre.x + panel.size.x / 2.0f, w);
    const float top = std::max(panel.centre.y - panel.size.y / 2.0f, 0.0f);
    const float side = std::round(0.09f * h);
    // Over the frame's corner, clear of the rows inside.
    const float inset = 0.25f * frame_thickness(static_cast<int>(h));
    const Vec2 corner{right - inset - side / 2.0f, top + inset + side / 2.0f};
    return {{corner.x - panel.centre.x, panel.centre.y - corner.y}, side};
}

/// The controls board on a screen `w` x `h` (its text given apart: placing it again keeps the text).
Board help_description(float w, float h, std::string text) {
    const float u = 0.1f * h;
    const int font = static_cast<int>(std::floor(0.34f * u));
    const Vec2 size{std::min(0.9f * w, 15.0f * u), 0.9f * h};
    return {.name = "help_board",
            .size = size,
            .labels = {{"help_title",
                        "Controls",
                        {0.0f, 0.5f * size.y - 1.3f * u},
                        {size.x, 0.8f * u},
                        static_cast<int>(std::floor(0.6f * u))},
                       {"help_text", std::move(text), {0.0f, 0.1f * u}, {size.x - 1.0f * u, 5.8f * u}, font}},
            .button_size = {2.4f * u, 0.9f * u},
            .button_font = static_cast<int>(std::floor(0.42f * u)),
            .buttons = {{"help_ok", "OK", {0.0f, -0.5f * size.y + 1.4f * u}, {}, KeyRole::first_and_back}}};
}

}  // namespace

GameObject* add_help(Engine& engine, GameObject& pause_panel, const char* pause_control, std::string text) {
    if (pause_panel.ui() == nullptr)
        return nullptr;
    text += kEveryGame;
    const float w = static_cast<float>(engine.screen().width);
    const float h = static_cast<float>(engine.screen().height);
    const HelpCorner corner = help_corner(engine, pause_panel, w, h);
    make_button(engine, "btn_help", &pause_panel, corner.position, {corner.side, corner.side},
                ui_art::button_blue, "?", static_cast<int>(std::floor(0.6f * corner.side)));

    BuiltBoard help = build_board(engine, pause_panel.parent(), plain_style(), help_description(w, h, text));
    if (help.panel == nullptr)
        return nullptr;
    Ref<GameObject> board(help.panel);
    if (GameObject* ok = help.buttons.front())
        ok->button()->on_click = [board] { show(board, false); };
    if (GameObject* open = pause_panel.find_child("btn_help"))
        open->button()->on_click = [board] { show(board, true); };
    KeyNavigator::of(engine).set_help(pause_control, "btn_help", *help.panel);
    return help.panel;
}

void place_help(Engine& engine, GameObject& pause_panel, GameObject& help_board) {
    const float w = static_cast<float>(engine.screen().width);
    const float h = static_cast<float>(engine.screen().height);
    if (GameObject* open = pause_panel.find_child("btn_help")) {
        const HelpCorner corner = help_corner(engine, pause_panel, w, h);
        set_rect(*open, corner.position, {corner.side, corner.side});
        if (TextLabel* t = label_of(*open))
            t->font_size = static_cast<int>(std::floor(0.6f * corner.side));
    }
    place_board(help_board, help_description(w, h, {}));
}

}  // namespace kb::kit
