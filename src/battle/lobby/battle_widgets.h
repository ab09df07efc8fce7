#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/board.h"
#include "kit/canvas_templates.h"
#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::battle {

/// Resources the battle screens are made from: the shared board background, a button with a label, a label
/// without a picture.
namespace resources {
inline constexpr const char* kBackdrop = kit::kBoardTemplate;
inline constexpr const char* kButton = kit::kButtonTemplate;
inline constexpr const char* kLabel = kit::kLabelTemplate;
}  // namespace resources

/// The scene object every battle screen element is placed in unless it names another parent.
inline constexpr const char* kDefaultParent = "Default_Parent";

/// A copy of `resource` named `name` under `parent`, `size` pixels large, centred `position` pixels from
/// the parent's centre, with `text` in `font` when given and `on_click` as its button when given. Null
/// (logged by the registry) when there is no such resource.
GameObject* element(Engine& engine, std::string_view resource, std::string name, GameObject* parent,
                    Vec2 size, Vec2 position, std::string text = {}, int font = 0,
                    std::function<void()> on_click = {});

/// The battle boards' look: a backdrop panel, plain labels and buttons from the three resources.
kit::BoardStyle board_style();
/// A built battle board: its panel and the label "board_text" that shows the board's text (null without one).
struct BattleBoard {
    GameObject* panel = nullptr;
    GameObject* text = nullptr;
};
/// Builds `board` in the battle style, its text in a label "board_text" filling the panel (the first label).
BattleBoard build_board(Engine& engine, GameObject* parent, kit::Board board);
/// Places a board `build_board` built from a description like `board` again (a new screen size).
void place_board(GameObject& panel, kit::Board board);

/// The head both battle lists share (lobby and level list): a full-screen background "go_finish", the
/// button container "group_battle", the title "go_lbl" and the "go_home" button, laid out on h = 0.1 H,
/// w = 3 h, font floor(0.4 h). Returns the sizes the rest of the list uses: h = 0.14 H, w = 2.2 h.
struct ListScreen {
    float h_btn = 0.0f;
    float w_btn = 0.0f;
    int fontsize = 0;
    int big_font = 0;  ///< floor(1.5 fontsize)
    GameObject* group_battle = nullptr;
};
/// The list's sizes (no container) for a screen `H` pixels high.
ListScreen list_sizes(float H);
ListScreen build_list_screen(Engine& engine, GameObject* parent, std::string title,
                             std::function<void()> on_home);
/// Places the head `build_list_screen` built under `parent`, and the list's buttons "go_1" to "go_9" in
/// "group_battle", for a screen `W` x `H` pixels; returns the sizes for that screen.
ListScreen place_list_screen(GameObject& parent, float W, float H);

/// Centre of button k (1 to 9) of a list's 3 by 3 block: 1 to 3 on the top row from left to right.
Vec2 grid_position(int k, float w_btn, float h_btn);

/// Registers the three battle resources (the kit's shared canvas templates) unless a screen did first.
void register_widget_templates(Engine& engine);

}  // namespace kb::battle
