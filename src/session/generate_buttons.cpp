/*
 * Builds the level selection screen: a title, then numbered buttons cloned from a template into a
 * scrolling panel, four to a row. start picks the stored level of the chosen game, derives the
 * button size from the screen height and lays out the grid. Each click comes back to
 * ButtonClicked, which puts the chosen level into the session and loads the matching game scene.
 */
#include "session/generate_buttons.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/scene_names.h"
#include "session/scroll_view.h"
#include "session/stored_keys.h"

namespace kb::session {

using kit::label_of;
using kit::set_rect;

namespace {

// Also false when there is no session, so the bomber is the fallback game.
bool playing_tank(Engine& engine) {
    DontDestroy_manager* session = session_of(engine, "Generate_Buttons");
    return session && session->kind_game == "tank";
}

}  // namespace

void Generate_Buttons::start() {
    Engine& e = engine();
    const float H = static_cast<float>(e.screen().height);
    const float W = static_cast<float>(e.screen().width);

    const bool tank = playing_tank(e);
    const int M = pref_int(e, tank ? keys::kLevel : keys::kMaxLevelBomb);

    scroll_view = e.find_any("Scroll_View");
    if (!scroll_view) {
        e.log().write("Generate_Buttons: the scene has no object \"Scroll_View\"");
        return;
    }
    set_rect(*scroll_view, {0.0f, -0.1f * H}, {W, 0.72f * H});

    GameObject* group = e.find_any("Default_Group");
    GameObject* title = e.instantiate("Prefabs/btn_bg", group);
    if (!title)
        return;
    title->set_name("Text unit");
    set_rect(*title, {0.0f, 0.4f * H}, {W, 2.0f * H});
    if (TextLabel* label = label_of(*title)) {
        label->font_size = static_cast<int>(std::floor(0.1f * H));
        label->text = "Select Level";
    }

    if (!btn_template || !ParentPanel) {
        e.log().write("Generate_Buttons: the scene has no level button or panel");
        return;
    }
    const float a = 0.18f * H;
    // Only the size changes here; the template keeps its position, since each clone is given its
    // own in the loop.
    set_rect(*btn_template, btn_template->ui() ? btn_template->ui()->anchored_position : Vec2{},
             {1.2f * a, 0.9f * a});
    if (TextLabel* label = label_of(*btn_template))
        label->font_size = static_cast<int>(std::floor(0.4f * a));

    // A stored level below 1 still offers level 1; an absurd one is capped so the screen stays usable.
    int N = std::clamp(M, 1, kMaxButtons);
    if (M > kMaxButtons)
        e.log().write("Generate_Buttons: stored level " + std::to_string(M) + " capped at " +
                      std::to_string(kMaxButtons) + " buttons");
    // Whole-number division leaves at least one spare row: N = 10 fills 3 rows and gives P = 4a,
    // and N = 8 fills 2 rows and also gives 4a.
    const float P = a * static_cast<float>(N / 4 + 2);
    const float f = P / 2.0f;

    // A checked reference, so a click that arrives after this object is gone does nothing.
    Ref<Generate_Buttons> self(this);
    for (int k = N; k >= 1; --k) {
        GameObject& button = e.clone(*btn_template, ParentPanel.get());
        button.set_name("btn_level_" + std::to_string(k));
        button.set_active(true);
        const int column = (k - 1) % 4;
        const int row = (k - 1) / 4;
        // Columns centre on -1.98a, -0.66a, 0.66a and 1.98a, with 0.12a between buttons. Rows
        // start half a row below f: for N = 10, f is 2a and the rows lie at 1.5a, 0.5a and -0.5a.
        set_rect(
            button,
            {-1.98f * a + 1.32f * a * static_cast<float>(column), f - a * static_cast<float>(row) - 0.5f * a},
            {1.2f * a, 0.9f * a});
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
    set_rect(*ParentPanel, {0.0f, f}, {6.6f * a, P});

    if (ScrollView* scroll = scroll_view->get<ScrollView>()) {
        // The wheel step equals the row spacing; apply comes last, once the panel has its final
        // size.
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
    if (playing_tank(engine())) {
        // Needs no null check, because playing_tank is true only when a session exists.
        session->level = level;
        engine().load_scene(screens::kTank);
    } else {
        // Without a session the bomber scene still loads, but the choice is not recorded.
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
    // The panel entry is left out entirely when there is no panel or it has no rectangle.
    if (ParentPanel && ParentPanel->ui()) {
        const UiRect& ui = *ParentPanel->ui();
        out["panel"] = {{"x", ui.anchored_position.x},
                        {"y", ui.anchored_position.y},
                        {"width", ui.size.x},
                        {"height", ui.size.y}};
    }
}

}  // namespace kb::session
