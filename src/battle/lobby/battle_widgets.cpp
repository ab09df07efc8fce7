/*
 * Builds the battle screens' widgets from kit templates and lays them out from the screen's size.
 * Boards pass through `with_text_label` both when built and when placed again, so the two calls
 * describe the same labels. The list screen is first made with empty sizes, and
 * `place_list_screen` then finds the children by name and sizes them; calling it again with a new
 * width and height lays the same widgets out afresh.
 */
#include "battle/lobby/battle_widgets.h"

#include <cmath>
#include <string>

#include "kit/canvas_templates.h"
#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/template_registry.h"
#include "platform/core/ui.h"

namespace kb::battle {

GameObject* element(Engine& engine, std::string_view resource, std::string name, GameObject* parent,
                    Vec2 size, Vec2 position, std::string text, int font, std::function<void()> on_click) {
    GameObject* o =
        kit::from_template(engine, resource, std::move(name), parent, position, size, std::move(text), font);
    if (!o)
        return nullptr;
    if (on_click) {
        // A template may bring its own button; that one is reused, and one is added only when it
        // is missing.
        Button& button = o->button() ? *o->button() : o->add_button();
        button.on_click = std::move(on_click);
    }
    return o;
}

kit::BoardStyle board_style() {
    return kit::template_style(resources::kBackdrop, resources::kLabel, resources::kButton);
}

namespace {

/// The board's text goes in a label of its own that fills the panel, so it shows whichever backdrop the
/// resource is (with a label of its own or none).
kit::Board with_text_label(kit::Board board) {
    if (!board.text.empty()) {
        // The text label goes in front of the others because `build_board` picks it out as the
        // first label built.
        board.labels.insert(
            board.labels.begin(),
            kit::BoardLabel{"board_text", board.text, {0.0f, 0.0f}, board.size, board.font_size});
        // Emptied so that the text is not shown a second time by the backdrop's own label.
        board.text.clear();
    }
    return board;
}

}  // namespace

BattleBoard build_board(Engine& engine, GameObject* parent, kit::Board board) {
    // Read before the board is moved from. Without it, a board that has labels but no text would
    // hand out an unrelated label as `text`.
    const bool with_text = !board.text.empty();
    kit::BuiltBoard built =
        kit::build_board(engine, parent, board_style(), with_text_label(std::move(board)));
    BattleBoard out;
    out.panel = built.panel;
    if (with_text && !built.labels.empty())
        out.text = built.labels.front();
    return out;
}

void place_board(GameObject& panel, kit::Board board) {
    kit::place_board(panel, with_text_label(std::move(board)));
}

// Both fonts round down, the second from the already rounded first: a height of 720 gives 28 and
// 42, with buttons 221.76 wide and 100.8 high.
ListScreen list_sizes(float H) {
    ListScreen out;
    out.fontsize = static_cast<int>(std::floor(0.4f * 0.1f * H));
    out.big_font = static_cast<int>(std::floor(1.5f * static_cast<float>(out.fontsize)));
    out.h_btn = 0.14f * H;
    out.w_btn = 2.2f * 0.14f * H;
    return out;
}

ListScreen build_list_screen(Engine& engine, GameObject* parent, std::string title,
                             std::function<void()> on_home) {
    element(engine, resources::kBackdrop, "go_finish", parent, {}, {});
    GameObject* group = element(engine, resources::kBackdrop, "group_battle", parent, {1.0f, 1.0f}, {});
    element(engine, resources::kLabel, "go_lbl", parent, {}, {}, std::move(title));
    element(engine, resources::kButton, "go_home", parent, {}, {}, "Home", 0, std::move(on_home));
    ListScreen out = list_sizes(static_cast<float>(engine.screen().height));
    // Without a parent there is nothing to lay out, and the result carries the sizes alone.
    if (parent != nullptr)
        out = place_list_screen(*parent, static_cast<float>(engine.screen().width),
                                static_cast<float>(engine.screen().height));
    out.group_battle = group;
    return out;
}

ListScreen place_list_screen(GameObject& parent, float W, float H) {
    ListScreen out = list_sizes(H);
    const float h = 0.1f * H;
    const float w = 3.0f * h;
    kit::place_child(parent, "go_finish", {0.0f, 0.0f}, {W, H});
    // The title's centre lies one `h` below the top edge and its box is 2 `h` high, so it reaches
    // exactly to the top.
    kit::place_child(parent, "go_lbl", {0.0f, H / 2.0f - h}, {W, 2.0f * h}, 2 * out.fontsize);
    kit::place_child(parent, "go_home", {0.0f, -2.6f * h}, {1.2f * w, 1.2f * h}, out.big_font);
    out.group_battle = parent.find_child("group_battle");
    if (out.group_battle != nullptr) {
        // The nine slot buttons are looked up as "go_1" to "go_9" inside the group;
        // `build_list_screen` does not create them, so whoever adds them must use these names.
        for (int k = 1; k <= 9; ++k)
            kit::place_child(*out.group_battle, "go_" + std::to_string(k),
                             grid_position(k, out.w_btn, out.h_btn), {out.w_btn, out.h_btn}, out.fontsize);
    }
    return out;
}

// Cells run left to right and top to bottom around a centre at zero: k = 1 gives (-w_btn, h_btn),
// 5 gives (0, 0) and 6 gives (w_btn, 0). Other values than 1 to 9 fall outside the grid.
Vec2 grid_position(int k, float w_btn, float h_btn) {
    const int i = k - 1;
    return {w_btn * static_cast<float>(i % 3 - 1), h_btn * static_cast<float>(1 - i / 3)};
}

void register_widget_templates(Engine& engine) {
    // The backdrop, the button and the plain label are the kit's shared canvas templates.
    kit::register_canvas_templates(engine);
}

}  // namespace kb::battle
