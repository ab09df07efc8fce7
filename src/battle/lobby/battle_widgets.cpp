#include "battle/lobby/battle_widgets.h"

#include <cmath>

#include "kit/canvas_templates.h"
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
        board.labels.insert(
            board.labels.begin(),
            kit::BoardLabel{"board_text", board.text, {0.0f, 0.0f}, board.size, board.font_size});
        board.text.clear();
    }
    return board;
}

}  // namespace

BattleBoard build_board(Engine& engine, GameObject* parent, kit::Board board) {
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

ListScreen build_list_screen(Engine& engine, GameObject* parent, std::string title,
                             std::function<void()> on_home) {
    const float W = static_cast<float>(engine.screen().width);
    const float H = static_cast<float>(engine.screen().height);
    ListScreen out;
    float h = 0.1f * H;
    float w = 3.0f * h;
    out.fontsize = static_cast<int>(std::floor(0.4f * h));
    out.big_font = static_cast<int>(std::floor(1.5f * static_cast<float>(out.fontsize)));
    element(engine, resources::kBackdrop, "go_finish", parent, {W, H}, {0.0f, 0.0f});
    out.group_battle =
        element(engine, resources::kBackdrop, "group_battle", parent, {1.0f, 1.0f}, {0.0f, 0.0f});
    element(engine, resources::kLabel, "go_lbl", parent, {W, 2.0f * h}, {0.0f, H / 2.0f - h},
            std::move(title), 2 * out.fontsize);
    element(engine, resources::kButton, "go_home", parent, {1.2f * w, 1.2f * h}, {0.0f, -2.6f * h}, "Home",
            out.big_font, std::move(on_home));
    out.h_btn = 0.14f * H;
    out.w_btn = 2.2f * 0.14f * H;
    return out;
}

Vec2 grid_position(int k, float w_btn, float h_btn) {
    const int i = k - 1;
    return {w_btn * static_cast<float>(i % 3 - 1), h_btn * static_cast<float>(1 - i / 3)};
}

void register_widget_templates(Engine& engine) {
    // The backdrop, the button and the plain label are the kit's shared canvas templates.
    kit::register_canvas_templates(engine);
}

}  // namespace kb::battle
