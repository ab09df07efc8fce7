#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

/// A text on a board (its title, a score line).
struct BoardLabel {
    std::string name;
    std::string text;
    Vec2 position;
    Vec2 size;
    int font_size = 0;
};

/// What the keys do with a board button: `first` is highlighted when the board opens (a board without one
/// highlights its first button), `back` is what Escape and gamepad B tap (a close or back button).
enum class KeyRole { none, first, back, first_and_back };

/// A button on a board: its object name, its text, where its centre sits, what a click does, and its part
/// for the keys; `picture`, when not -1, is a picture of the "ui" sheet it shows in place of the style's
/// own.
struct BoardButton {
    std::string name;
    std::string text;
    Vec2 position;
    std::function<void()> on_click;
    KeyRole keys = KeyRole::none;
    int picture = -1;
};

/// How a game's boards look: each maker returns a fresh piece under `parent` (null: the root), from a
/// template or built in place, for `build_board` to name, place and fill; or null, and that piece is
/// skipped.
struct BoardStyle {
    std::function<GameObject*(Engine&, GameObject* parent)> board;
    std::function<GameObject*(Engine&, GameObject* parent)> label;
    std::function<GameObject*(Engine&, GameObject* parent)> button;
};

/// A style whose pieces are copies of the templates at these resource paths (a game's canvas templates).
BoardStyle template_style(std::string board, std::string label, std::string button);
/// A style built in place: a bare panel, a label, and a button of the "ui" sheet's blue picture with a
/// child label "Text" (as `make_button` makes it). A new screen may start from it.
BoardStyle plain_style();

/// A board described as data: a panel centred at `position` with its own text (when the style's panel
/// carries a label), its labels, then its rows of buttons, all `button_size` and in `button_font`.
struct Board {
    std::string name;
    Vec2 position;
    Vec2 size;
    std::string text;
    int font_size = 0;
    std::vector<BoardLabel> labels;
    Vec2 button_size;
    int button_font = 0;
    std::vector<BoardButton> buttons;
    bool shown = false;
    /// False: the panel gets no frame picture (a board whose backdrop is one of its own pieces).
    bool framed = true;
};

/// The pieces of a built board, in the order the description listed them.
struct BuiltBoard {
    GameObject* panel = nullptr;
    std::vector<GameObject*> labels;
    std::vector<GameObject*> buttons;
};

/// Builds `board` under `parent` (null: at the root) in `style`: the panel with its frame (when framed), on
/// the board layer, the labels in order, then the buttons in order; hidden unless `board.shown`. A piece the
/// style could not make is null (a null panel: nothing built). While
/// shown, the board takes the keys of the scene's `KeyNavigator`.
BuiltBoard build_board(Engine& engine, GameObject* parent, const BoardStyle& style, const Board& board);

/// Adds more labels and buttons to a built board (the same way `build_board` places its own, key roles
/// included); the result's panel is `panel`.
BuiltBoard add_to_board(Engine& engine, GameObject& panel, const BoardStyle& style,
                        const std::vector<BoardLabel>& labels, Vec2 button_size, int button_font,
                        const std::vector<BoardButton>& buttons);

/// Gives a board built from a description like `board` (by `build_board`, and pieces `add_to_board` added)
/// the places, sizes and fonts that `board`, worked out again for a new screen size, gives: the panel and
/// its frame, then its labels and buttons, found among the panel's children by name (the n-th piece of a
/// name takes the n-th description of that name). Texts, handlers and whether it is shown stay.
void place_board(GameObject& panel, const Board& board);
/// The same for pieces `add_to_board` added.
void place_on_board(GameObject& panel, const std::vector<BoardLabel>& labels, Vec2 button_size,
                    int button_font, const std::vector<BoardButton>& buttons);

/// Places `rows` (buttons or labels of `panel`) one above the other down the middle of the panel, in the
/// order given, with equal gaps between them and at the top and bottom of the panel inside its frame.
void spread_rows(GameObject& panel, const std::vector<GameObject*>& rows);

/// Gives a board panel its frame picture (the "ui" sheet's board), unless it already shows one, drawn as a
/// nine-slice frame: crisp corners and a border of `frame_thickness` whatever the board's size. Boards are
/// modal: the frame takes every press that misses their buttons.
void frame_board(GameObject& panel);

/// The drawn thickness in pixels of a board's frame on a screen `screen_height` pixels high.
float frame_thickness(int screen_height);

/// The canvas layer of boards and their backdrops: above the screen's own controls and counters.
inline constexpr int kBoardLayer = 1;

/// The resource path of the shared board background: a framed panel, 400 x 300 until a caller sizes it.
inline constexpr const char* kBoardTemplate = "Prefab_all/button_bg";
/// Registers the board background under `kBoardTemplate` (once: every game that builds boards on it calls
/// this, so it looks the same whichever game registers first).
void register_board_template(Engine& engine);

/// A full-size dimming backdrop under `parent`, hidden, that takes presses behind a board.
GameObject& build_backdrop(Engine& engine, std::string name, GameObject& parent);

}  // namespace kb::kit
