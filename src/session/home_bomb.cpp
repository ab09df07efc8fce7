#include "session/home_bomb.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/board.h"
#include "kit/canvas_templates.h"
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
    GameObject* parent = e.find_any("Default_Parent");
    if (!parent) {
        e.log().write("home_bomb: the scene has no object \"Default_Parent\"");
        return;
    }
    const float hei = static_cast<float>(e.screen().height);
    const float wid = static_cast<float>(e.screen().width);
    const float a = 0.1f * hei;
    const float b = 2.0f * a;
    const int d = static_cast<int>(std::floor(0.4f * a));

    // A missing template stops the layout where it is needed.
    if (!from_template(e, kit::kBoardTemplate, "go_finish", parent, {0, 0}, {wid, hei}) ||
        !from_template(e, kit::kLabelTemplate, "go_lbl", parent, {0, 4.2f * a}, {wid, b}, "Select Game",
                       2 * d))
        return;
    // Each game has its icon and, to its right, a left-aligned text button doing the same; the rows are
    // centred on the screen's middle, 2.2 a apart.
    const GameCatalogue& games = games_of(e);
    const std::vector<SelectRow> rows = games.select_rows();
    float y = 1.1f * (static_cast<float>(rows.size()) - 1.0f) * a;
    for (const SelectRow& row : rows) {
        std::function<void()> enter = [this, row] { open(row); };
        make_icon_button(e, row.name + "_img", parent, {-1.1f * a, y}, {b, b}, icon_of(games, row), 0, enter);
        GameObject* text =
            from_template(e, kit::kLabelTemplate, row.name, parent, {4.1f * a, y}, {8 * a, b}, row.text, d);
        if (!text)
            return;
        if (TextLabel* label = label_of(*text)) {
            label->halign = HAlign::left;
            label->valign = VAlign::middle;
        }
        Button& button = text->button() ? *text->button() : text->add_button();
        button.on_click = std::move(enter);
        y -= 2.2f * a;
    }
}

std::string home_bomb::icon_of(const GameCatalogue& games, const SelectRow& row) {
    for (const GameDescriptor& game : games.games()) {
        if (game.select_row && game.select_row->name == row.name)
            return game.icon_sheet;
    }
    return {};
}

void home_bomb::open(const SelectRow& row) {
    if (DontDestroy_manager* session = session_of(engine(), class_name())) {
        if (!row.playing_mode.empty())
            session->playing_mode = row.playing_mode;
        session->kind_game = row.kind_game;
    }
    engine().load_scene(row.screen);
}

void home_bomb::write_state(nlohmann::json& out) const {
    out = nlohmann::json::object();
}

}  // namespace kb::session
