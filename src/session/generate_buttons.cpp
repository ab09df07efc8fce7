/*
 * Builds the level select from the stored level and lays it out in proportion to the screen
 * height. The level count is read once at the start; a resize only moves and sizes the buttons
 * already made. Layout finds each button's level in its object name, so building and placing must
 * agree on the name prefix. A press writes the chosen level to the session before the game's scene
 * is loaded.
 */
#include "session/generate_buttons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/scroll_view.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::session {

using kit::label_of;
using kit::set_rect;

namespace {

bool playing_tank(Engine& engine) {
    // Without a session object the answer is false, so the bomber's stored level is used. A true
    // answer therefore also means that the session exists.
    DontDestroy_manager* session = session_of(engine, "Generate_Buttons");
    return session && session->kind_game == "tank";
}

}  // namespace

void Generate_Buttons::start() {
    Engine& e = engine();
    const bool tank = playing_tank(e);
    const int M = pref_int(e, tank ? keys::kLevel : keys::kMaxLevelBomb);

    scroll_view = e.find_any("Scroll_View");
    if (!scroll_view) {
        e.log().write("Generate_Buttons: the scene has no object \"Scroll_View\"");
        return;
    }
    kit::Relayout::of(e).add(token(), [this](float w, float h) { place(w, h); });
    build(M);
    place(static_cast<float>(e.screen().width), static_cast<float>(e.screen().height));
}

void Generate_Buttons::build(int M) {
    Engine& e = engine();
    GameObject* group = e.find_any("Default_Group");
    title_ = e.instantiate("Prefabs/btn_bg", group);
    // Without a title no level buttons are made either, and `buttons_` stays 0.
    if (!title_)
        return;
    title_->set_name("Text unit");
    if (TextLabel* label = label_of(*title_))
        label->text = "Select Level";

    if (!btn_template || !ParentPanel) {
        e.log().write("Generate_Buttons: the scene has no level button or panel");
        return;
    }
    // A stored level below 1 still offers level 1; an absurd one is capped so the screen stays usable.
    const int N = std::clamp(M, 1, kMaxButtons);
    if (M > kMaxButtons)
        e.log().write("Generate_Buttons: stored level " + std::to_string(M) + " capped at " +
                      std::to_string(kMaxButtons) + " buttons");
    // The click handlers hold this reference and test it, so a click that comes after this object
    // is gone does nothing.
    Ref<Generate_Buttons> self(this);
    // Runs from the highest level down. The layout does not depend on this order, as `place` reads
    // the level from the name.
    for (int k = N; k >= 1; --k) {
        GameObject& button = e.clone(*btn_template, ParentPanel.get());
        button.set_name(kButtonPrefix + std::to_string(k));
        // Switched on explicitly, so the template may itself be inactive in the scene.
        button.set_active(true);
        if (TextLabel* label = label_of(button))
            label->text = std::to_string(k);
        if (Button* b = button.button()) {
            b->on_click = [self, k] {
                if (self)
                    self->ButtonClicked(k);
            };
        }
    }
    buttons_ = N;
}

void Generate_Buttons::place(float W, float H) {
    ScrollView* scroll = scroll_view ? scroll_view->get<ScrollView>() : nullptr;
    // Everything scales with the height, so the same rows stay in view when the offset scales with it.
    if (scroll && placed_height_ > 0.0f)
        scroll->set_offset(scroll->offset() * H / placed_height_);
    // Kept for the offset ratio of the next call: an offset of 200 at height 1000 becomes 100 at
    // height 500. It is still 0 on the first call, which leaves the offset alone.
    placed_height_ = H;
    if (scroll_view)
        set_rect(*scroll_view, {0.0f, -0.1f * H}, {W, 0.72f * H});
    if (title_) {
        set_rect(*title_, {0.0f, 0.4f * H}, {W, 2.0f * H});
        if (TextLabel* label = label_of(*title_))
            label->font_size = static_cast<int>(std::floor(0.1f * H));
    }
    if (!btn_template || !ParentPanel)
        return;
    // The unit of the whole grid. At a height of 1000 it is about 180, which makes a button about
    // 216 by 162.
    const float a = 0.18f * H;
    const Vec2 size{1.2f * a, 0.9f * a};
    auto place_button = [a, H, size](GameObject& button, Vec2 position) {
        set_rect(button, position, size);
        if (TextLabel* label = label_of(button))
            label->font_size = static_cast<int>(std::floor(0.4f * a));
        // The tile picture has a star at its foot; the number sits above it.
        if (GameObject* text = button.find_child("Text"); text && text->ui())
            text->ui()->anchored_position = {0.0f, 0.025f * H};
    };
    // The template keeps its position and only takes the new size and font.
    place_button(*btn_template, btn_template->ui() ? btn_template->ui()->anchored_position : Vec2{});

    // The integer division leaves spare height below the last row. Ten buttons fill 3 rows and get
    // a panel of 10 / 4 + 2 = 4 rows; eight fill 2 and also get 4.
    const float P = a * static_cast<float>(buttons_ / 4 + 2);
    const float f = P / 2.0f;
    const std::string_view prefix = kButtonPrefix;
    for (GameObject* button : ParentPanel->children()) {
        // The panel may hold other children, which are left where they are.
        const std::string& name = button->name();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int k = std::atoi(name.c_str() + prefix.size());
        // Levels count from 1, columns and rows from 0. Level 12 gives column 3 and row 2, so x is
        // -1.98a + 3.96a = 1.98a and y is f - 2.5a. The four columns lie evenly about the middle,
        // at -1.98a, -0.66a, 0.66a and 1.98a.
        const int column = (k - 1) % 4;
        const int row = (k - 1) / 4;
        place_button(*button, {-1.98f * a + 1.32f * a * static_cast<float>(column),
                               f - a * static_cast<float>(row) - 0.5f * a});
    }
    set_rect(*ParentPanel, {0.0f, f}, {6.6f * a, P});
    if (scroll) {
        // Equal to the distance between two rows, so it has to follow every change of height.
        scroll->wheel_step = a;
        scroll->apply();
    }
}

void Generate_Buttons::ButtonClicked(int level) {
    // A press that turned into a drag of the panel is no choice.
    if (scroll_view)
        if (ScrollView* scroll = scroll_view->get<ScrollView>(); scroll && scroll->dragging())
            return;
    engine().log().write("Button clicked = " + std::to_string(level));
    DontDestroy_manager* session = session_of(engine(), class_name());
    // The session needs no null test in this branch, because `playing_tank` is true only when
    // there is one. The bomber branch is also taken without a session, so it tests, and its scene
    // loads either way.
    if (playing_tank(engine())) {
        session->level = level;
        engine().load_scene(screens::kTank);
    } else {
        if (session)
            session->level_bomb = level;
        engine().load_scene(screens::kBomber);
    }
}

void Generate_Buttons::write_state(nlohmann::json& out) const {
    out["btn_template"] = btn_template ? btn_template->name() : std::string{};
    out["ParentPanel"] = ParentPanel ? ParentPanel->name() : std::string{};
    out["scroll_view"] = scroll_view ? scroll_view->name() : std::string{};
    out["buttons"] = buttons_;
    // The "panel" entry is left out altogether when there is no panel or it has no rectangle.
    if (ParentPanel && ParentPanel->ui()) {
        const UiRect& ui = *ParentPanel->ui();
        out["panel"] = {{"x", ui.anchored_position.x},
                        {"y", ui.anchored_position.y},
                        {"width", ui.size.x},
                        {"height", ui.size.y}};
    }
}

}  // namespace kb::session
