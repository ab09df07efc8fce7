/*
 * Turns key presses into a highlight that moves over the buttons of the topmost board or menu, and
 * into taps on them. A press enters `handle`, then `act`, which asks `scope` who takes the keys
 * and lets `settle` bring the highlight in line with that answer before it taps or moves. `update`
 * runs the same `scope` and `settle` pair without a key, so the frame follows boards that open,
 * close or lose buttons. A `Scope` holds raw pointers and is built afresh for each use; objects
 * remembered between calls are held in `Ref`s and tested for null.
 */
#include "kit/key_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {

namespace {

/// Draws the highlight frame above the button's own label.
constexpr int kFrameLayer = 100;

bool is_press(const std::string& key) {
    return key == "Return" || key == "Keypad Enter" || key == "Space";
}

bool is_back(const std::string& key) {
    return key == "Escape" || key == pad_keys::kB;
}

bool is_help(const std::string& key) {
    return key == "F1" || key == pad_keys::kBack;
}

/// The screen direction (y down) an arrow moves the highlight; zero for any other key.
Vec2 direction_of(const std::string& key) {
    if (key == "Left")
        return {-1.0f, 0.0f};
    if (key == "Right")
        return {1.0f, 0.0f};
    if (key == "Up")
        return {0.0f, -1.0f};
    if (key == "Down")
        return {0.0f, 1.0f};
    return {};
}

// The walk starts at `o` itself, so a panel that is also a button counts as inside itself.
bool inside(const GameObject& o, const GameObject* panel) {
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        if (p == panel)
            return true;
    }
    return false;
}

// Null is never listed, so a missing first button or a vanished highlight sends the caller to its
// fallback.
bool listed(const std::vector<GameObject*>& buttons, const GameObject* o) {
    return o != nullptr && std::find(buttons.begin(), buttons.end(), o) != buttons.end();
}

}  // namespace

KeyNavigator& KeyNavigator::of(Engine& engine) {
    if (KeyNavigator* n = instances.get(); n != nullptr && &n->engine() == &engine)
        return *n;
    // `instances` may name another engine's (tests run two worlds side by side).
    if (KeyNavigator* n = engine.find_behaviour<KeyNavigator>()) {
        instances.clear();
        instances.make(n);
        return *n;
    }
    KeyNavigator& n = engine.create_object("key_navigator").add<KeyNavigator>();
    // Taken at once, not in `awake`: a scene builder may ask again before its objects wake.
    instances.clear();
    instances.make(&n);
    Ref<KeyNavigator> self(&n);
    // The handler captures a `Ref` and tests it, so a key that arrives after the navigator is gone
    // is reported as not taken.
    engine.set_key_handler([self](const KeyEvent& e) { return self && self->handle(e); });
    return n;
}

// Boards are matched by the panel's address. A repeated call can replace a button but not clear
// one, since null means "leave as it is".
void KeyNavigator::add_board(GameObject& panel, GameObject* first, GameObject* back) {
    for (Board& b : boards_) {
        if (b.panel.get() != &panel)
            continue;
        if (first != nullptr)
            b.first = first;
        if (back != nullptr)
            b.back = back;
        return;
    }
    boards_.push_back({&panel, first, back});
}

void KeyNavigator::set_menu(std::string first, std::string back) {
    menu_ = true;
    menu_first_ = std::move(first);
    menu_back_ = std::move(back);
}

void KeyNavigator::set_help(std::string pause, std::string help, GameObject& board) {
    help_pause_ = std::move(pause);
    help_ = std::move(help);
    help_board_ = &board;
}

// Follows the canvas order, so the result is in drawing order: Tab walks it that way and a board
// falls back on its first entry. A null `panel` means the whole screen.
std::vector<GameObject*> KeyNavigator::buttons_in(const GameObject* panel) const {
    std::vector<GameObject*> out;
    const std::vector<GameObject*> order = engine().canvas_order();
    for (GameObject* o : order) {
        const Button* b = o->button();
        // A button that does nothing when clicked (a backdrop, a pad arrow) is no choice.
        if (b == nullptr || !b->interactable || !b->on_click || o->is_destroyed())
            continue;
        if (panel != nullptr && !inside(*o, panel))
            continue;
        if (engine().reaches(*o, order))
            out.push_back(o);
    }
    return out;
}

// Chooses in a fixed order: the topmost shown board with a reachable button, then the menu, then
// nobody. A menu can come back taken but with no buttons, which `settle` treats like nobody.
KeyNavigator::Scope KeyNavigator::scope() const {
    // In play, with no board up and no menu, nothing needs the drawing order.
    const bool any_shown = std::any_of(boards_.begin(), boards_.end(), [](const Board& b) {
        return b.panel.get() != nullptr && b.panel->active_in_hierarchy();
    });
    if (!any_shown && !menu_)
        return {};
    // The topmost shown board with a button a key can reach; boards drawn later lie above.
    const std::vector<GameObject*> order = engine().canvas_order();
    const Board* top = nullptr;
    std::ptrdiff_t top_index = -1;
    std::vector<GameObject*> top_buttons;
    for (const Board& b : boards_) {
        GameObject* panel = b.panel.get();
        if (panel == nullptr || !panel->active_in_hierarchy())
            continue;
        const auto at = std::find(order.begin(), order.end(), panel);
        const std::ptrdiff_t index = at - order.begin();
        // The order in which boards were added does not matter: with shown boards at indexes 4 and
        // 9, the one at 9 replaces the other or keeps it out. A panel missing from the canvas
        // order is passed over.
        if (at == order.end() || index < top_index)
            continue;
        std::vector<GameObject*> buttons = buttons_in(panel);
        // A board that offers no choice must not swallow the keys, so they fall to a lower board
        // or to the menu.
        if (buttons.empty())
            continue;
        top = &b;
        top_index = index;
        top_buttons = std::move(buttons);
    }
    Scope s;
    if (top != nullptr) {
        s = {true, top->panel.get(), top->first.get(), top->back.get(), std::move(top_buttons)};
        if (!listed(s.buttons, s.first))
            s.first = s.buttons.front();
        return s;
    }
    if (!menu_)
        return s;
    s.taken = true;
    s.buttons = buttons_in(nullptr);
    // Unlike `first`, the back button is not checked against the list here; `act` tests that it
    // can be reached before tapping it.
    s.back = menu_back_.empty() ? nullptr : engine().find(menu_back_);
    s.first = menu_first_.empty() ? nullptr : engine().find(menu_first_);
    if (!listed(s.buttons, s.first)) {
        // Reading order: the top row first, and its leftmost button; the back button only when alone.
        s.first = nullptr;
        Vec2 best{};
        for (GameObject* o : s.buttons) {
            const Engine::ScreenRect r = engine().screen_rect(*o);
            // A button counts as a row higher when its centre lies more than half its own height
            // above the best so far. With the best at (300, 100) and a candidate 40 high, a centre
            // at y 70 wins outright (70 < 80), while one at (200, 110) wins as the same row but
            // further left. A back button picked early gives way to whatever comes next.
            const bool better =
                s.first == nullptr || s.first == s.back ||
                (o != s.back && (r.centre.y < best.y - r.size.y / 2.0f ||
                                 (std::fabs(r.centre.y - best.y) <= r.size.y / 2.0f && r.centre.x < best.x)));
            if (better) {
                s.first = o;
                best = r.centre;
            }
        }
    }
    return s;
}

// A button returned from here is one of `s.buttons`, because `scope` has already made `s.first` a
// listed one; the Tab arithmetic in `act` relies on that.
GameObject* KeyNavigator::settle(const Scope& s) {
    if (!s.taken || s.buttons.empty()) {
        move_to(nullptr);
        scope_taken_ = false;
        scope_panel_.reset();
        return nullptr;
    }
    // The panel alone is not enough: it is null both for a menu and for nobody, and `scope_taken_`
    // tells the two apart.
    const bool same_scope = scope_taken_ && scope_panel_.get() == s.panel;
    GameObject* h = highlight_.get();
    // Until a key moves the highlight it is set to `s.first` on each call, so it can still change
    // as rows appear. A new scope clears `moved_`, so a board that opens starts on its own first
    // button.
    if (!same_scope || !moved_) {
        moved_ = moved_ && same_scope;
        h = s.first;
    } else if (!listed(s.buttons, h)) {
        // The highlighted button went away (scrolled out, hidden): the nearest one takes over.
        h = s.first;
        float best = std::numeric_limits<float>::max();
        for (GameObject* o : s.buttons) {
            // Measured from the remembered centre, since the old button may no longer exist or
            // have a place on screen.
            const float d = (engine().screen_rect(*o).centre - last_centre_).length();
            if (d < best) {
                best = d;
                h = o;
            }
        }
    }
    scope_taken_ = true;
    scope_panel_ = s.panel;
    move_to(h);
    return h;
}

// Also called by `settle` with an unchanged highlight, which keeps `last_centre_` current while
// the button scrolls. Null leaves the last centre as it was.
void KeyNavigator::move_to(GameObject* button) {
    highlight_ = button;
    if (button != nullptr)
        last_centre_ = engine().screen_rect(*button).centre;
    place_frame();
}

void KeyNavigator::place_frame() {
    GameObject* button = highlight_.get();
    GameObject* frame = frame_.get();
    if (button == nullptr) {
        show(frame, false);
        return;
    }
    if (frame == nullptr || frame->is_destroyed()) {
        frame = &engine().create_object("key_focus", button);
        UiRect& rect = frame->add_ui({}, {0.0f, 0.0f});
        rect.stretch = true;
        rect.layer = kFrameLayer;
        SpriteRenderer& picture = frame->add_sprite(ui_art::kSheet, ui_art::focus);
        picture.slice = 0.25f;
        frame_ = frame;
    }
    // The frame is the button's child, so a press on it is a press on the button.
    if (frame->parent() != button)
        frame->set_parent(button, false);
    // Worked out on each call so the border follows a resize: a height of 1080 gives 15 pixels,
    // and a height of 200 gives 3, raised to 4.
    frame->sprite()->slice_pixels = std::max(4.0f, std::round(0.014f * engine().screen().height));
    frame->set_active(true);
}

// Moves to the button with the lowest cost in `direction`, a unit vector with y down like the
// screen rects. With no candidate the highlight stays put, which `act` detects by comparing it
// before and after.
void KeyNavigator::step(const Scope& s, Vec2 direction) {
    GameObject* from = highlight_.get();
    if (from == nullptr)
        return;
    const Vec2 here = engine().screen_rect(*from).centre;
    GameObject* best = nullptr;
    float best_cost = std::numeric_limits<float>::max();
    for (GameObject* o : s.buttons) {
        if (o == from)
            continue;
        const Vec2 d = engine().screen_rect(*o).centre - here;
        const float along = d.x * direction.x + d.y * direction.y;
        // Drops buttons behind and those less than about a pixel ahead, so tiny differences within
        // a row do not count as up or down.
        if (along <= 1.0f)
            continue;
        // Straight ahead wins over a nearer button far off to the side.
        const float aside = std::fabs(d.x * direction.y - d.y * direction.x);
        // Going right, a level button 200 pixels away costs 200, while one 100 to the right and 80
        // lower costs 100 + 160 = 260 and loses.
        const float cost = along + 2.0f * aside;
        if (cost < best_cost) {
            best_cost = cost;
            best = o;
        }
    }
    if (best != nullptr) {
        moved_ = true;
        move_to(best);
    }
}

// Returns whether the key was used up. False means that no help is set, or that neither the help
// button nor the pause control can be reached; `act` then treats the key like any other.
bool KeyNavigator::help() {
    if (help_.empty())
        return false;
    if (GameObject* board = help_board_.get(); board != nullptr && board->active_in_hierarchy()) {
        board->set_active(false);
        return true;
    }
    GameObject* button = engine().find(help_);
    if (button == nullptr || !engine().reaches(*button)) {
        GameObject* pause = help_pause_.empty() ? nullptr : engine().find(help_pause_);
        if (pause == nullptr || !engine().reaches(*pause))
            return false;
        engine().tap(*pause);
        // Looked up again because the tap on the pause control may only now have made the button
        // appear or become reachable.
        button = engine().find(help_);
        // The pause control has already been tapped, so the key counts as taken even if the board
        // did not open.
        if (button == nullptr || !engine().reaches(*button))
            return true;
    }
    engine().tap(*button);
    return true;
}

bool KeyNavigator::act(const std::string& key) {
    // Comes before the scope test, so the help key also works in play, when no board or menu takes
    // keys.
    if (is_help(key) && help())
        return true;
    // Built anew instead of relying on the last `update`, as boards may have opened or closed
    // since.
    const Scope s = scope();
    GameObject* h = settle(s);
    if (h == nullptr)
        return false;
    if (is_press(key)) {
        // Nothing from `s` or `h` is used after the tap: the click may close the board or remove
        // its buttons.
        engine().tap(*h);
        return true;
    }
    if (is_back(key)) {
        // A board without a back button keeps Escape from the controls under it.
        if (s.back != nullptr && engine().reaches(*s.back))
            engine().tap(*s.back);
        return true;
    }
    if (key == "Tab") {
        const bool backwards =
            engine().input().key_held("Left Shift") || engine().input().key_held("Right Shift");
        const auto at = std::find(s.buttons.begin(), s.buttons.end(), h) - s.buttons.begin();
        const auto n = static_cast<std::ptrdiff_t>(s.buttons.size());
        moved_ = true;
        // Adding `n - 1` steps back without a negative index: with three buttons, back from 0
        // gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
        move_to(s.buttons[static_cast<std::size_t>((at + (backwards ? n - 1 : 1)) % n)]);
        return true;
    }
    const Vec2 direction = direction_of(key);
    if (direction.x == 0.0f && direction.y == 0.0f)
        return false;
    GameObject* before = highlight_.get();
    step(s, direction);
    // On a menu an arrow that finds no button that way goes on to the screen (a list scrolls); a board
    // keeps its arrows from the game under it.
    return highlight_.get() != before || s.panel != nullptr;
}

// A release is taken exactly when its press was. A key that went down in play and comes up over a
// board therefore still passes its release on, and the game does not see the key as stuck.
bool KeyNavigator::handle(const KeyEvent& event) {
    if (!event.down)
        return held_.erase(event.key) > 0;
    if (!act(event.key))
        return false;
    held_.insert(event.key);
    return true;
}

void KeyNavigator::update() {
    settle(scope());
}

// Both fields are written every time, as null when empty. On a menu "board" is null while
// "highlighted" names a button.
void KeyNavigator::write_state(nlohmann::json& out) const {
    const GameObject* h = highlight_.get();
    out["highlighted"] = h != nullptr ? nlohmann::json(h->name()) : nlohmann::json(nullptr);
    const GameObject* panel = scope_panel_.get();
    out["board"] = panel != nullptr ? nlohmann::json(panel->name()) : nlohmann::json(nullptr);
}

}  // namespace kb::kit
