/*
 * Builds the game select from the rows in the game catalogue, so a newly registered game with a
 * row appears here without a change to this code. Objects are first made without position or size,
 * then laid out by looking them up under the parent by name. Building and layout each ask the
 * catalogue for the rows, and its fixed sort order makes them agree. Choosing a row records the
 * game in the session, then loads its screen.
 */
#include "session/home_bomb.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/board.h"
#include "kit/canvas_templates.h"
#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::session {

using kit::from_template;
using kit::label_of;
using kit::make_icon_button;

void home_bomb::start() {
    Engine& e = engine();
    parent_ = e.find_any("Default_Parent");
    if (!parent_) {
        e.log().write("home_bomb: the scene has no object \"Default_Parent\"");
        return;
    }
    GameObject* parent = parent_.get();
    // A missing template stops the building where it is needed; what was built is placed all the same.
    build(*parent);
    place(static_cast<float>(e.screen().width), static_cast<float>(e.screen().height));
    kit::Relayout::of(e).add(token(), [this](float w, float h) { place(w, h); });
}

void home_bomb::build(GameObject& parent) {
    Engine& e = engine();
    // The tests run in order, so a missing backdrop also skips the title, and without either no
    // rows are built.
    if (!from_template(e, kit::kBoardTemplate, "go_finish", &parent, {}, {}) ||
        !from_template(e, kit::kLabelTemplate, "go_lbl", &parent, {}, {}, "Select Game", 0))
        return;
    // Each game has its icon and, to its right, a left-aligned text button doing the same.
    const GameCatalogue& games = games_of(e);
    for (const SelectRow& row : games.select_rows()) {
        // The row is captured by value because the list being looped over is gone when the handler
        // runs. The icon is given the handler first; the text button then takes it over by move.
        std::function<void()> enter = [this, row] { open(row); };
        make_icon_button(e, row.name + "_img", &parent, {}, {}, icon_of(games, row), 0, enter);
        GameObject* text = from_template(e, kit::kLabelTemplate, row.name, &parent, {}, {}, row.text, 0);
        if (!text)
            return;
        if (TextLabel* label = label_of(*text)) {
            label->halign = HAlign::left;
            label->valign = VAlign::middle;
        }
        // The label template may come without a button, in which case one is added.
        Button& button = text->button() ? *text->button() : text->add_button();
        button.on_click = std::move(enter);
    }
}

void home_bomb::place(float wid, float hei) {
    GameObject* parent = parent_.get();
    if (!parent)
        return;
    const float a = 0.1f * hei;
    const float b = 2.0f * a;
    const int d = static_cast<int>(std::floor(0.4f * a));
    auto place = [parent](const std::string& name, Vec2 position, Vec2 size, int font) {
        kit::place_child(*parent, name, position, size, font);
    };
    place("go_finish", {0.0f, 0.0f}, {wid, hei}, 0);
    place("go_lbl", {0.0f, 4.2f * a}, {wid, b}, 2 * d);
    // The rows are centred on the screen's middle, 2.2 a apart.
    const std::vector<SelectRow> rows = games_of(engine()).select_rows();
    // The count is converted to float before 1 is subtracted, so an empty list cannot wrap round.
    // Three rows start at 2.2a and continue at 0 and -2.2a.
    float y = 1.1f * (static_cast<float>(rows.size()) - 1.0f) * a;
    for (const SelectRow& row : rows) {
        place(row.name + "_img", {-1.1f * a, y}, {b, b}, 0);
        place(row.name, {4.1f * a, y}, {8 * a, b}, d);
        y -= 2.2f * a;
    }
}

// A row does not carry its icon, so the owning game is found again by the row's name. The result
// is empty when no game matches.
std::string home_bomb::icon_of(const GameCatalogue& games, const SelectRow& row) {
    for (const GameDescriptor& game : games.games()) {
        if (game.select_row && game.select_row->name == row.name)
            return game.icon_sheet;
    }
    return {};
}

void home_bomb::open(const SelectRow& row) {
    if (DontDestroy_manager* session = session_of(engine(), class_name())) {
        // An empty mode means the row has no say in it, so the session keeps the mode set earlier.
        if (!row.playing_mode.empty())
            session->playing_mode = row.playing_mode;
        session->kind_game = row.kind_game;
    }
    engine().load_scene(row.screen);
}

void home_bomb::write_state(nlohmann::json& out) const {
    // Writes an empty object, as this screen has no state of its own to report.
    out = nlohmann::json::object();
}

}  // namespace kb::session
