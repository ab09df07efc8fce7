/*
 * Builds the menu screens from kit widgets: each builder creates its canvases, controller and
 * buttons, then registers the keys. Where the layout is done here, widgets start with empty
 * rectangles and font 0, and a placing function gives them their real numbers. The same function
 * runs again from a Relayout callback, so first build and resize share one set of formulas.
 * Placing, keys and controllers find objects by name, so a renamed object must be renamed in all
 * those spots. Callbacks that outlive a builder hold a Ref to their object and test it before use.
 */
#include "session/session_screens.h"

#include <cmath>

#include "kit/board.h"
#include "kit/canvas_templates.h"
#include "kit/key_navigator.h"
#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/game_catalogue.h"
#include "session/generate_buttons.h"
#include "session/home_bomb.h"
#include "session/home_manager.h"
#include "session/main_menu_manager.h"
#include "session/scene_names.h"
#include "session/scroll_view.h"

namespace kb::session {

using kit::bind_keys;
using kit::click_handler;
using kit::label_of;
using kit::make_button;
using kit::make_canvas;
using kit::make_label;
using kit::make_rect;
using kit::set_rect;
using kit::ui_art::kBackdropSheet;
namespace ui_art = kit::ui_art;

namespace {

constexpr Color kHomeSky{0.10f, 0.13f, 0.24f, 1.0f};
constexpr Color kMenuSky{0.09f, 0.18f, 0.20f, 1.0f};
constexpr Color kTitleGold{1.0f, 0.85f, 0.35f, 1.0f};

/// Places a small button in the top left corner, inside a full-screen board's frame.
void place_corner_button(const Engine& e, GameObject& button) {
    const float u = 0.1f * static_cast<float>(e.screen().height);
    const float w = static_cast<float>(e.screen().width);
    const float h = static_cast<float>(e.screen().height);
    const float frame = kit::frame_thickness(e.screen().height);
    // The position is the button's centre. On a 1280 x 720 screen u is 72, so the button is 129.6
    // wide and its centre lies 72 right of the frame. That leaves 72 - 64.8 = 7.2 between frame
    // and button, and the same 0.1 u gap at the top.
    set_rect(button, {-0.5f * w + frame + 1.0f * u, 0.5f * h - frame - 0.5f * u}, {1.8f * u, 0.8f * u});
    // The font follows the button's height and is rounded down to whole pixels: 0.35 * 72 = 25.2
    // gives 25. A button without a label keeps its size and just skips this.
    if (TextLabel* t = label_of(button))
        t->font_size = static_cast<int>(std::floor(0.35f * u));
}

/// A small button in the top left corner, inside a full-screen board's frame.
void add_corner_button(Engine& e, GameObject& canvas, const char* name, const char* text,
                       std::function<void()> on_click) {
    // Created with an empty rectangle and font 0, then placed at once by the function the resize
    // callbacks also use.
    place_corner_button(
        e, make_button(e, name, &canvas, {}, {}, ui_art::button_orange, text, 0, std::move(on_click)));
}

/// The "Back" corner button to `target`, placed again at every resize; the menu's keys start on `first`
/// and Escape presses "Back".
void add_back_button(Engine& e, GameObject& canvas, const std::string& target, std::string first) {
    // The target is captured as a copy because the click comes long after this function has
    // returned. The engine is held by reference and has to outlive the button.
    add_corner_button(e, canvas, "btn_back", "Back", [&e, target] { e.load_scene(target); });
    Ref<GameObject> kept(&canvas);
    // The button is looked up by name at each resize instead of being kept, and a canvas or button
    // that is gone is simply skipped. The two floats go unused, since place_corner_button reads
    // the screen size from the engine.
    kit::Relayout::of(e).add(canvas.token(), [&e, kept](float, float) {
        if (GameObject* back = kept ? kept->find_child("btn_back") : nullptr)
            place_corner_button(e, *back);
    });
    kit::KeyNavigator::of(e).set_menu(std::move(first), "btn_back");
}

/// Home's "Quit" corner button and its board "Quit Kabloom?": "Quit" ends the program, "Stay" (and
/// Escape) closes the board.
kit::Board quit_shape(const Engine& e, std::function<void()> quit) {
    // Called once to build the board and again at each resize to place it, so every length hangs
    // on the current u. At a height of 720 the board is 576 x 316.8. Its buttons are 187.2 wide
    // with centres at -108 and 108, which leaves 28.8 between them.
    const float u = 0.1f * static_cast<float>(e.screen().height);
    const int font = static_cast<int>(std::floor(0.4f * u));
    // "Stay" gets an empty action here because closing needs a reference to the finished board,
    // which add_quit has only after building it.
    return {.name = "quit_board",
            .size = {8.0f * u, 4.4f * u},
            .labels = {{"quit_label",
                        "Quit Kabloom?",
                        {0.0f, 0.9f * u},
                        {7.0f * u, 1.2f * u},
                        static_cast<int>(std::floor(0.6f * u))}},
            .button_size = {2.6f * u, 0.9f * u},
            .button_font = font,
            .buttons = {{"quit_yes", "Quit", {1.5f * u, -0.9f * u}, std::move(quit), kit::KeyRole::first},
                        {"quit_stay", "Stay", {-1.5f * u, -0.9f * u}, {}, kit::KeyRole::back}}};
}

void add_quit(Engine& e, GameObject& canvas) {
    GameObject* board =
        kit::build_board(e, nullptr, kit::plain_style(), quit_shape(e, [&e] { e.request_quit(); })).panel;
    // Without a board there is nothing to open, so the corner button is left out too. place_home
    // looks up both and skips what it does not find.
    if (board == nullptr)
        return;
    // Both click handlers keep their own copy of this reference, as they run after this function
    // has returned.
    Ref<GameObject> shown(board);
    if (GameObject* stay = board->find_child("quit_stay"))
        stay->button()->on_click = [shown] { kit::show(shown, false); };
    add_corner_button(e, canvas, "btn_quit", "Quit", [shown] { kit::show(shown, true); });
}

/// Home's own texts for a screen `w` x `h`: the title, the subtitle and the hint under the buttons.
void place_home_texts(GameObject& canvas, float w, float h) {
    // Position, height and font are fractions of the screen height, while the width is 90% of the
    // screen width. For a height of 720 the title sits at y 201.6, is 144 high and gets font 79
    // (79.2 rounded down).
    const struct {
        const char* name;
        float y, height, font;
    } texts[] = {
        {"title", 0.28f, 0.2f, 0.11f}, {"subtitle", 0.16f, 0.08f, 0.045f}, {"hint", -0.3f, 0.06f, 0.032f}};
    for (const auto& t : texts)
        kit::place_child(canvas, t.name, {0.0f, t.y * h}, {0.9f * w, t.height * h},
                         static_cast<int>(std::floor(t.font * h)));
}

/// The main menu's title, texts and mode buttons for a screen `w` x `h`.
void place_main_menu(GameObject& canvas, float w, float h) {
    const float u = 0.1f * h;
    const int font = static_cast<int>(std::floor(0.42f * u));
    // The outer mode buttons have centres 4.8 u apart and are 4.4 u wide, so 0.4 u stays free
    // between them, or 28.8 at a height of 720. A wider size needs wider offsets below as well.
    const Vec2 size{4.4f * u, 1.3f * u};
    kit::place_child(canvas, "menu_bg", {}, {w, h});
    kit::place_child(canvas, "title", {0.0f, 3.3f * u}, {0.9f * w, 1.6f * u},
                     static_cast<int>(std::floor(1.1f * u)));
    kit::place_child(canvas, "subtitle", {0.0f, 2.3f * u}, {0.9f * w, 0.6f * u},
                     static_cast<int>(std::floor(0.45f * u)));
    kit::place_child(canvas, "btn_1_mode", {-2.4f * u, 0.6f * u}, size, font);
    kit::place_child(canvas, "btn_2_mode", {2.4f * u, 0.6f * u}, size, font);
    // Centred in the same row as the two buttons above, so it overlaps both of them whenever they
    // are shown together.
    kit::place_child(canvas, "btn_new_mode_1", {0.0f, 0.6f * u}, size, font);
    // The continue button below is a child of this one and its offset counts from here: -2.4 u +
    // 4.8 u = 2.4 u, which puts it straight under btn_2_mode. Moving this button moves both.
    kit::place_child(canvas, "btn_choose_level", {-2.4f * u, -1.1f * u}, size, font);
    // The continue mode rides with the level-select button.
    kit::place_child(canvas, "btn_choose_level/btn_conti", {4.8f * u, 0.0f}, size, font);
    kit::place_child(canvas, "loading_txt", {0.0f, -0.2f * u}, {0.8f * w, 1.2f * u},
                     static_cast<int>(std::floor(0.6f * u)));
}

/// Places Home's texts, the quit button and its board again after a resize.
void place_home(Engine& e, GameObject& canvas, float w, float h) {
    place_home_texts(canvas, w, h);
    if (GameObject* quit = canvas.find_child("btn_quit"))
        place_corner_button(e, *quit);
    // The board was built without a parent, so it is searched through the engine and not under the
    // canvas. The shape is made again for its new numbers, with an empty quit action because
    // add_quit already handed over the real one.
    if (GameObject* board = e.find_any("quit_board"))
        kit::place_board(*board, quit_shape(e, {}));
}

}  // namespace

void register_menu_templates(Engine& engine) {
    kit::register_canvas_templates(engine);
}

// Home
// ---------------------------------------------------------------------------------------------------------

void build_home(Engine& e) {
    e.camera().background = kHomeSky;
    GameObject& session_object = e.create_object("DontDestroy_manager");
    DontDestroy_manager& session = session_object.add<DontDestroy_manager>();
    // The scene's texts for the boards of the game screens (a copy met on a later load goes with its own).
    session.txtNewGame = "New Game";
    session.txtResume = "Resume";
    session.txtMainMenu = "Main Menu";
    session.txtFBlink = "Tap to play";
    session.txtBando = "Map";
    session.txtThuthach = "Challenge";
    session.txtPass_level = "Level Complete!";
    session.txtCancel = "No, thanks";
    session.txtWatchVideo = "Watch Video";
    session.lblWatchVideo = "Watch a short video to keep playing?";
    session.txtSelectLevel = "Select Level";

    const float h = static_cast<float>(e.screen().height);
    const float w = static_cast<float>(e.screen().width);
    GameObject& canvas = make_canvas(e, "Canvas");
    // Created before the texts and buttons of this canvas, so they lie above it.
    GameObject& bg = make_button(e, "btn_bg", &canvas, {}, {w, h}, -1, "", 0);
    bg.add_sprite(kBackdropSheet, 0);
    // The title, the subtitle and the hint have no place or font until place_home_texts runs
    // below.
    make_label(e, "title", &canvas, {}, {}, "Kabloom Arcade", 0).text()->color = kTitleGold;
    make_label(e, "subtitle", &canvas, {}, {}, "Tanks, bombers and eggs", 0);

    // The controller has to exist before the game buttons, because their click handlers are bound
    // to it.
    GameObject& controller = e.create_object("Home_manager");
    Home_manager& home = controller.add<Home_manager>();
    make_button(e, "Kabloom", &canvas, {}, {240.0f, 60.0f}, ui_art::button_blue, "Kabloom", 30,
                click_handler(home, &Home_manager::Kabloom));
    make_button(e, "Wheelzo", &canvas, {}, {240.0f, 60.0f}, ui_art::button_green, "Wheelzo", 30,
                click_handler(home, &Home_manager::Mainmenu));
    make_label(e, "hint", &canvas, {}, {}, "Kabloom: tank and bomber games    Wheelzo: maze bomber modes", 0)
        .text()
        ->color = Color{0.8f, 0.85f, 1.0f, 0.8f};
    place_home_texts(canvas, w, h);

    // The reward board: a dimmed backdrop with the question, and its two buttons, which the controller
    // lays out and renames when it starts.
    const kit::BoardStyle reward_style{
        [](Engine& engine, GameObject*) -> GameObject* { return &make_canvas(engine, ""); },
        [](Engine& engine, GameObject* parent) -> GameObject* {
            return &make_button(engine, "", parent, {}, {}, ui_art::dim, " ", 24);
        },
        [](Engine& engine, GameObject* parent) -> GameObject* {
            return &make_button(engine, "", parent, {}, {}, ui_art::button_blue, " ", 24);
        }};
    // Both buttons start without a position. The back role makes Escape press "Cancel" while this
    // board is up, as it does for "Stay" on the quit board.
    kit::build_board(
        e, nullptr, reward_style,
        {.name = "Reward_board",
         .labels = {{"reward_bg", "Watch a short video for a reward?", {}, {100.0f, 100.0f}, 30}},
         .button_size = {240.0f, 60.0f},
         .button_font = 30,
         .buttons = {{"reward_ok", "OK", {}, {}, kit::KeyRole::first, ui_art::button_green},
                     {"reward_cancel", "Cancel", {}, {}, kit::KeyRole::back, ui_art::button_orange}},
         .framed = false});
    add_quit(e, canvas);
    // A resize places Home again (its manager then its buttons and reward board).
    Ref<GameObject> kept(&canvas);
    // Home's corner button and quit board depend on the engine's screen size, so the engine is
    // captured here along with the canvas.
    kit::Relayout::of(e).add(canvas.token(), [&e, kept](float w, float h) {
        if (GameObject* c = kept.get())
            place_home(e, *c, w, h);
    });

    // The reward board takes the keys while it is up (as every kit board does); Escape opens the quit board
    // otherwise.
    kit::KeyNavigator::of(e).set_menu("Kabloom", "btn_quit");
    // Keys refer to buttons by the names given to make_button above, and each button answers to
    // its number and its first letter.
    bind_keys(e, {{"1", "Kabloom"}, {"K", "Kabloom"}, {"2", "Wheelzo"}, {"W", "Wheelzo"}});
}

// Game select
// ---------------------------------------------------------------------------------------------------------

void build_game_select(Engine& e) {
    e.camera().background = kHomeSky;
    GameObject& parent = make_canvas(e, "Default_Parent");
    e.create_object("home_bomb").add<home_bomb>();
    // The rows are built when the controller starts; keys press them by name.
    for (const SelectRow& row : games_of(e).select_rows()) {
        // A row with several keys gets one binding for each, all to the same name, and a row
        // without keys gets none.
        for (const std::string& key : row.keys)
            e.bind_key(key, row.name);
    }
    // A later root than "Default_Parent", so the "Back" button lies above what that canvas holds.
    GameObject& front = make_canvas(e, "Front");
    // "go_tank" is passed as a name because the row does not exist yet at this point.
    add_back_button(e, front, screens::kHome, "go_tank");
    (void)parent;
}

// Main menu
// ---------------------------------------------------------------------------------------------------------

void build_main_menu(Engine& e) {
    e.camera().background = kMenuSky;
    GameObject& canvas = make_canvas(e, "Canvas");
    // First child of the canvas, so the texts and buttons lie above it. place_main_menu stretches
    // it to the full screen.
    GameObject& bg = make_rect(e, "menu_bg", &canvas, {}, {});
    bg.add_sprite(kBackdropSheet, 0).color = Color{0.85f, 1.0f, 0.95f, 1.0f};
    make_label(e, "title", &canvas, {}, {}, "Wheelzo", 0).text()->color = kTitleGold;
    make_label(e, "subtitle", &canvas, {}, {}, "Maze bomber", 0);

    GameObject& controller = e.create_object("MainMenu_manager");
    MainMenu_manager& menu = controller.add<MainMenu_manager>();

    GameObject& classic = make_button(e, "btn_1_mode", &canvas, {}, {}, ui_art::button_blue, "Classic Mode",
                                      0, click_handler(menu, &MainMenu_manager::Classic_Mode));
    GameObject& fresh = make_button(e, "btn_2_mode", &canvas, {}, {}, ui_art::button_green, "New Mode", 0,
                                    click_handler(menu, &MainMenu_manager::New_Mode));
    // Has the same text and action as btn_2_mode but sits in the middle of the row. The controller
    // receives both and can tell them apart by field.
    GameObject& only_new = make_button(e, "btn_new_mode_1", &canvas, {}, {}, ui_art::button_green, "New Mode",
                                       0, click_handler(menu, &MainMenu_manager::New_Mode));
    GameObject& levels = make_button(e, "btn_choose_level", &canvas, {}, {}, ui_art::button_orange,
                                     "Select Level", 0, click_handler(menu, &MainMenu_manager::BanDo));
    // The continue mode rides with the level-select button, so it shows and hides with it.
    make_button(e, "btn_conti", &levels, {}, {}, ui_art::button_blue, "Continue", 0,
                click_handler(menu, &MainMenu_manager::Conti_Mode));
    GameObject& loading = make_label(e, "loading_txt", &canvas, {}, {}, "Loading.", 0);
    // Has to come after the last child is created, since the placing goes by child name and would
    // miss anything added later.
    place_main_menu(canvas, static_cast<float>(e.screen().width), static_cast<float>(e.screen().height));
    Ref<GameObject> kept(&canvas);
    kit::Relayout::of(e).add(canvas.token(), [kept](float w, float h) {
        if (GameObject* c = kept.get())
            place_main_menu(*c, w, h);
    });

    // The controller knows its buttons only through these fields, so they are filled before the
    // builder returns.
    menu.btn_1_mode = &classic;
    menu.btn_2_mode = &fresh;
    menu.btn_new_mode_1 = &only_new;
    menu.btn_choose_level = &levels;
    // "Text" is the label object inside a button, so the controller can reach the caption apart
    // from the button.
    menu.btn_1_txt = classic.find_child("Text");
    menu.btn_2_txt = fresh.find_child("Text");
    menu.loading_txt = &loading;

    add_back_button(e, canvas, screens::kHome, "btn_1_mode");
    // "N" is bound to both "New Mode" buttons, which run the same method, so the key does not
    // depend on which of them is in use.
    bind_keys(e, {{"1", "btn_1_mode"},
                  {"C", "btn_1_mode"},
                  {"2", "btn_2_mode"},
                  {"N", "btn_2_mode"},
                  {"N", "btn_new_mode_1"},
                  {"L", "btn_choose_level"},
                  {"R", "btn_conti"}});
}

// Level select
// ---------------------------------------------------------------------------------------------------------

void build_level_select(Engine& e) {
    e.camera().background = kMenuSky;
    const float h = static_cast<float>(e.screen().height);
    // The title is added under "Default_Group" when the controller starts; the level buttons live in a later
    // root so the title never covers them.
    make_canvas(e, "Default_Group");
    GameObject& front = make_canvas(e, "Level_Select");

    GameObject& view = make_rect(e, "Scroll_View", &front, {}, {100.0f, 100.0f});
    view.add_sprite(ui_art::kSheet, ui_art::white).color = Color{0.0f, 0.0f, 0.0f, 0.18f};
    ScrollView& scroll = view.add<ScrollView>();
    // Despite its name this is the window of the scroll view. The part that scrolls is
    // "ParentPanel" inside it, as the two assignments to the scroll view show.
    GameObject& viewport = make_rect(e, "Scroll_Content", &view, {}, {0.0f, 0.0f});
    // It follows the size of "Scroll_View", so only the view itself has to be sized.
    viewport.ui()->stretch = true;
    GameObject& panel = make_rect(e, "ParentPanel", &viewport, {}, {100.0f, 100.0f});
    scroll.viewport = &viewport;
    scroll.content = &panel;

    GameObject& button_template =
        make_button(e, "btn_level", &front, {}, {100.0f, 100.0f}, ui_art::level_tile, "0",
                    static_cast<int>(std::floor(0.07f * h)));
    // The controller sizes it and places its number when it starts.
    button_template.set_active(false);

    GameObject& controller = e.create_object("Generate_Buttons");
    Generate_Buttons& grid = controller.add<Generate_Buttons>();
    // The controller needs the template and the panel when it starts, so both are set here, right
    // after it is added.
    grid.btn_template = &button_template;
    grid.ParentPanel = &panel;
    // Added last so that "Back" lies above the scroll view. "btn_level_1" is a name only, as the
    // level buttons do not exist yet.
    add_back_button(e, front, screens::kHome, "btn_level_1");
}

// Placeholder
// ---------------------------------------------------------------------------------------------------------

namespace {

/// The placeholder's texts and its "Home" button for a screen `w` x `h`.
void place_placeholder(GameObject& canvas, float w, float h) {
    // At a height of 720 the heading spans y 14.4 to 158.4 and the name below it -43.2 to 14.4, so
    // they just touch. Making either one taller needs a new offset. The button spans -187.2 to
    // -100.8, clear of both.
    kit::place_child(canvas, "coming_soon", {0.0f, 0.12f * h}, {0.9f * w, 0.2f * h},
                     static_cast<int>(std::floor(0.1f * h)));
    kit::place_child(canvas, "screen_name", {0.0f, -0.02f * h}, {0.9f * w, 0.08f * h},
                     static_cast<int>(std::floor(0.04f * h)));
    kit::place_child(canvas, "btn_home", {0.0f, -0.2f * h}, {0.3f * h * 1.6f, 0.12f * h},
                     static_cast<int>(std::floor(0.05f * h)));
}

}  // namespace

SceneRegistry::Builder placeholder_builder(const std::string& screen) {
    // The builder keeps its own copy of the name, because it runs when the screen is loaded and
    // the caller's string may be gone by then. For the same reason the log line appears at each
    // load and not when the builder is made.
    return [screen](Engine& e) {
        e.log().write("Placeholder screen \"" + screen + "\": coming soon");
        GameObject& canvas = make_canvas(e, "Canvas");
        make_label(e, "coming_soon", &canvas, {}, {}, "Coming soon", 0);
        make_label(e, "screen_name", &canvas, {}, {}, screen, 0);
        make_button(e, "btn_home", &canvas, {}, {}, ui_art::button_blue, "Home", 0,
                    [&e] { e.load_scene(screens::kHome); });
        place_placeholder(canvas, static_cast<float>(e.screen().width),
                          static_cast<float>(e.screen().height));
        Ref<GameObject> kept(&canvas);
        kit::Relayout::of(e).add(canvas.token(), [kept](float w, float h) {
            if (GameObject* c = kept.get())
                place_placeholder(*c, w, h);
        });
        // The only button serves both roles: the keys start on it and Escape presses it.
        kit::KeyNavigator::of(e).set_menu("btn_home", "btn_home");
    };
}

}  // namespace kb::session
