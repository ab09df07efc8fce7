/*
 * Turns board descriptions into canvas objects and can lay the same objects out again later. A
 * style supplies the raw pieces: build_board makes the panel and hands it to add_to_board, which
 * names, places, fills and wires the labels and buttons and then registers the panel with the key
 * navigator. place_board goes over a panel that already exists and finds its pieces by the names
 * given when they were built, so those names tie the two passes together. Positions and sizes come
 * from the description, while the frame's thickness follows the screen height.
 */
#include "kit/board.h"

#include <algorithm>
#include <cmath>

#include "kit/key_navigator.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {

BoardStyle template_style(std::string board, std::string label, std::string button) {
    // The path is moved into the maker, which then owns it, so the style can outlive the strings
    // it was made from.
    auto from = [](std::string path) {
        return
            [path = std::move(path)](Engine& e, GameObject* parent) { return e.instantiate(path, parent); };
    };
    return {from(std::move(board)), from(std::move(label)), from(std::move(button))};
}

BoardStyle plain_style() {
    return {
        [](Engine& e, GameObject* parent) -> GameObject* { return &make_rect(e, "board", parent, {}, {}); },
        [](Engine& e, GameObject* parent) -> GameObject* {
            return &make_label(e, "label", parent, {}, {}, "", 24);
        },
        [](Engine& e, GameObject* parent) -> GameObject* {
            // A placeholder text makes the child label; the board writes the real one.
            return &make_button(e, "button", parent, {}, {}, ui_art::button_blue, " ", 24);
        }};
}

namespace {
// The board picture's corners and frame lie in this share of its side.
constexpr float kBoardSlice = 0.16f;
}  // namespace

float frame_thickness(int screen_height) {
    // A screen 720 high gives 32.4, rounded to 32; one 200 high gives 9, raised to 10; from about
    // 1430 upward the result stays at 64.
    return std::clamp(std::round(0.045f * static_cast<float>(screen_height)), 10.0f, 64.0f);
}

void frame_board(GameObject& panel) {
    if (!panel.sprite())
        panel.add_sprite(ui_art::kSheet, ui_art::board);
    SpriteRenderer& frame = *panel.sprite();
    // A panel that came with another picture keeps it unsliced. For the shared picture the
    // thickness is set on each call, so framing again after a resize takes up the new screen
    // height.
    if (frame.sheet == ui_art::kSheet && frame.index == ui_art::board) {
        frame.slice = kBoardSlice;
        frame.slice_pixels = frame_thickness(panel.engine().screen().height);
    }
}

namespace {

/// Gives a board's piece its rect and, when it has a label, its font.
void place_piece(GameObject& piece, Vec2 position, Vec2 size, int font_size) {
    set_rect(piece, position, size);
    if (TextLabel* t = label_of(piece))
        t->font_size = font_size;
}

/// The `nth` child of `panel` named `name` (from 0), or null.
GameObject* nth_child(GameObject& panel, const std::string& name, int nth) {
    for (GameObject* child : panel.children()) {
        // The count drops only on a name match, because && skips the decrement otherwise: with nth
        // 1 the first match is passed over and the second returned.
        if (child->name() == name && nth-- == 0)
            return child;
    }
    return nullptr;
}

/// Places the pieces of `panel` described by `descriptions` (labels or buttons), matched by name.
template <class Piece, class Place>
void place_named(GameObject& panel, const std::vector<Piece>& descriptions, Place place) {
    // Each entry pairs a name with how many descriptions have used it so far. For the names a, b,
    // a the third description finds the count 1 and so takes the second child called a. The
    // pointers stay valid because the descriptions outlive the loop.
    std::vector<std::pair<const std::string*, int>> seen;
    for (const Piece& d : descriptions) {
        int nth = 0;
        for (const auto& [name, count] : seen)
            if (*name == d.name)
                nth = count;
        seen.emplace_back(&d.name, nth + 1);
        if (GameObject* o = nth_child(panel, d.name, nth))
            place(*o, d);
    }
}

}  // namespace

void place_on_board(GameObject& panel, const std::vector<BoardLabel>& labels, Vec2 button_size,
                    int button_font, const std::vector<BoardButton>& buttons) {
    place_named(panel, labels,
                [](GameObject& o, const BoardLabel& l) { place_piece(o, l.position, l.size, l.font_size); });
    place_named(panel, buttons, [&](GameObject& o, const BoardButton& b) {
        place_piece(o, b.position, button_size, button_font);
    });
}

void place_board(GameObject& panel, const Board& board) {
    set_rect(panel, board.position, board.size);
    if (TextLabel* t = panel.text())
        t->font_size = board.font_size;
    if (board.framed)
        frame_board(panel);
    place_on_board(panel, board.labels, board.button_size, board.button_font, board.buttons);
}

BuiltBoard add_to_board(Engine& engine, GameObject& panel, const BoardStyle& style,
                        const std::vector<BoardLabel>& labels, Vec2 button_size, int button_font,
                        const std::vector<BoardButton>& buttons) {
    BuiltBoard built{&panel, {}, {}};
    for (const BoardLabel& l : labels) {
        GameObject* o = style.label ? style.label(engine, &panel) : nullptr;
        // A null piece is stored too, so that index i means the same piece in the result as in the
        // description; the role search below relies on this for the buttons.
        built.labels.push_back(o);
        if (o == nullptr)
            continue;
        o->set_name(l.name);
        place_piece(*o, l.position, l.size, l.font_size);
        if (TextLabel* t = label_of(*o))
            t->text = l.text;
    }
    for (const BoardButton& b : buttons) {
        GameObject* o = style.button ? style.button(engine, &panel) : nullptr;
        built.buttons.push_back(o);
        if (o == nullptr)
            continue;
        o->set_name(b.name);
        place_piece(*o, b.position, button_size, button_font);
        if (TextLabel* t = label_of(*o))
            t->text = b.text;
        // Picture 0 is a valid index, so only a negative value leaves the style's own picture in
        // place.
        if (b.picture >= 0)
            o->add_sprite(ui_art::kSheet, b.picture);
        // An empty handler is accepted here; a caller that needs the finished button can set the
        // click afterwards, as the device rows do.
        if (o->button())
            o->button()->on_click = b.on_click;
    }
    GameObject* first = nullptr;
    GameObject* back = nullptr;
    // The earliest button with a role wins. One the style could not make leaves the pointer null,
    // so a later button with the same role can still take it.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const KeyRole role = buttons[i].keys;
        if (first == nullptr && (role == KeyRole::first || role == KeyRole::first_and_back))
            first = built.buttons[i];
        if (back == nullptr && (role == KeyRole::back || role == KeyRole::first_and_back))
            back = built.buttons[i];
    }
    KeyNavigator::of(engine).add_board(panel, first, back);
    return built;
}

BuiltBoard build_board(Engine& engine, GameObject* parent, const BoardStyle& style, const Board& board) {
    GameObject* panel = style.board ? style.board(engine, parent) : nullptr;
    if (panel == nullptr)
        return {};
    panel->set_name(board.name);
    set_rect(*panel, board.position, board.size);
    // The layer also keeps the board and its children out of control_rects, which would otherwise
    // count them as controls the field must avoid.
    if (UiRect* rect = panel->ui())
        rect->layer = kBoardLayer;
    if (TextLabel* t = panel->text()) {
        t->text = board.text;
        t->font_size = board.font_size;
    }
    if (board.framed)
        frame_board(*panel);
    BuiltBoard built = add_to_board(engine, *panel, style, board.labels, board.button_size, board.button_font,
                                    board.buttons);
    panel->set_active(board.shown);
    return built;
}

void spread_rows(GameObject& panel, const std::vector<GameObject*>& rows) {
    // Works downward from the middle of the panel. On a screen 720 high, a panel 400 high has a
    // frame of 32 and 336 inside; two rows of 48 leave 240, shared as three gaps of 80. The top
    // starts at 168, so the row centres land at 64 and -64.
    const UiRect* board = panel.ui();
    if (board == nullptr || rows.empty())
        return;
    const float frame = frame_thickness(panel.engine().screen().height);
    float total = 0.0f;
    for (const GameObject* r : rows)
        total += r && r->ui() ? r->ui()->size.y : 0.0f;
    const float inside = board->size.y - 2.0f * frame;
    // There is one more gap than rows, for the space above the first and below the last. When the
    // rows are taller than the inside, the gap stays at zero and they stack without overlapping,
    // running past the bottom.
    const float gap = std::max(0.0f, (inside - total) / static_cast<float>(rows.size() + 1));
    float top = inside / 2.0f;
    for (GameObject* r : rows) {
        if (r == nullptr || r->ui() == nullptr)
            continue;
        UiRect& rect = *r->ui();
        top -= gap;
        rect.anchored_position = {0.0f, top - rect.size.y / 2.0f};
        top -= rect.size.y;
    }
}

void register_board_template(Engine& engine) {
    engine.templates().add_once(kBoardTemplate, [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("button_bg");
        o.add_ui({}, {400.0f, 300.0f});
        frame_board(o);
        return o;
    });
}

GameObject& build_backdrop(Engine& engine, std::string name, GameObject& parent) {
    GameObject& o = engine.create_object(std::move(name), &parent);
    UiRect& rect = o.add_ui({}, {0.0f, 0.0f});
    // The zero size above is only a placeholder, since a stretched element takes its extent from
    // its parent.
    rect.stretch = true;
    rect.layer = kBoardLayer;
    o.add_sprite(ui_art::kSheet, ui_art::dim);
    o.set_active(false);
    return o;
}

}  // namespace kb::kit
