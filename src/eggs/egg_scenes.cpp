#include "eggs/egg_scenes.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "eggs/bando_menu_manager.h"
#include "eggs/bando_play_controller.h"
#include "eggs/control_touches.h"
#include "eggs/draw_line.h"
#include "eggs/egg_support.h"
#include "eggs/egg_symbols.h"
#include "eggs/eggs_gen.h"
#include "eggs/eggs_gen_bando.h"
#include "eggs/game_play_controller.h"
#include "kit/board.h"
#include "kit/device_rows.h"
#include "kit/help_board.h"
#include "kit/pause_board.h"
#include "kit/relayout.h"
#include "kit/top_bar.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::eggs {

namespace {

using kit::kCentre;
using kit::kTopLeft;
using kit::kTopRight;
namespace ui_art = kit::ui_art;

/// Lets the canvas know when a pointer goes down on this button (see ControlTouches).
GameObject& note_presses(GameObject& o) {
    // The walk upwards needs the button to be parented already. Under a root without
    // `ControlTouches` the button still works, but its presses are not noted.
    GameObject* root = &o;
    while (root->parent() != nullptr)
        root = root->parent();
    if (ControlTouches* touches = root->get<ControlTouches>())
        o.button()->on_press = [touches] { touches->note_press(); };
    return o;
}

/// The egg screens' button text fills a little less than half the button's height.
int button_font(Vec2 size) {
    // The fraction is cut off: a button 60 high gets 60 * 0.42 = 25.2, so size 25.
    return static_cast<int>(size.y * 0.42f);
}

/// A full-screen canvas root that hears presses on its buttons.
GameObject& canvas(Engine& engine, const std::string& name) {
    GameObject& root = kit::make_canvas(engine, name);
    // Has to be added before the first button, since `note_presses` looks for it once, when a
    // button is built.
    root.add<ControlTouches>();
    return root;
}

GameObject& label(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                  Vec2 size, const std::string& text, int font_size) {
    // Here and in the two button helpers below, `position` is an offset from `anchor`, so widgets
    // at the top right corner have negative x and y.
    return kit::anchored(kit::make_label(engine, name, &parent, position, size, text, font_size), anchor);
}

GameObject& button(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, const std::string& text, std::function<void()> on_click) {
    GameObject& o = kit::make_text_button(engine, name, &parent, position, size, ui_art::button_blue, text,
                                          button_font(size), std::move(on_click));
    return note_presses(kit::anchored(o, anchor));
}

/// The kit's top bar items under `parent`, each telling the canvas of its presses; null for an item the
/// kit could not build.
std::vector<GameObject*> top_bar_buttons(Engine& engine, GameObject& parent,
                                         const std::vector<kit::TopBarItem>& items) {
    std::vector<GameObject*> built = kit::build_top_bar(engine, &parent, items);
    for (GameObject* o : built) {
        if (o != nullptr)
            note_presses(*o);
    }
    built.resize(items.size(), nullptr);
    return built;
}

/// A round picture button of the top right corner, 70 px, showing `sheet`[`index`].
kit::TopBarItem corner_icon(std::string name, Vec2 position, std::string sheet, int index,
                            std::function<void()> on_click) {
    return {.name = std::move(name),
            .position = position,
            .size = {70.0f, 70.0f},
            .icon = index,
            .pressed = std::move(on_click),
            .anchor = kTopRight,
            .icon_sheet = std::move(sheet)};
}

/// The egg boards: panels that take touches, labels, and buttons that tell the canvas of their presses.
kit::BoardStyle board_style() {
    // The three makers are given in the order panel, label, button. The button maker can call
    // `note_presses` at once because the object is created under its parent, and the walk from
    // there reaches the canvas.
    return {[](Engine& e, GameObject* parent) -> GameObject* {
                GameObject& o = e.create_object("", parent);
                o.add_ui();
                o.set_tag(kBoardTag);
                return &o;
            },
            [](Engine& e, GameObject* parent) -> GameObject* {
                GameObject& o = e.create_object("", parent);
                o.add_ui();
                o.add_text();
                return &o;
            },
            [](Engine& e, GameObject* parent) -> GameObject* {
                GameObject& o = e.create_object("", parent);
                o.add_ui();
                o.add_sprite(ui_art::kSheet, ui_art::button_blue);
                o.add_text();
                o.add_button();
                return &note_presses(o);
            }};
}

constexpr Vec2 kButton{260.0f, 60.0f};

/// A board of the egg screens: hidden, buttons 260 by 60.
kit::Board egg_board(const char* name, Vec2 size, std::vector<kit::BoardLabel> labels,
                     std::vector<kit::BoardButton> buttons) {
    return {.name = name,
            .size = size,
            .labels = std::move(labels),
            .button_size = kButton,
            .button_font = button_font(kButton),
            .buttons = std::move(buttons)};
}

/// Adds buttons 260 by 60, or labels, to a built egg board.
kit::BuiltBoard add_to(Engine& engine, GameObject& board, std::vector<kit::BoardLabel> labels,
                       std::vector<kit::BoardButton> buttons) {
    // Uses the same style as the board itself, so buttons added later report their presses too.
    return kit::add_to_board(engine, board, board_style(), labels, kButton, button_font(kButton), buttons);
}

/// The play field spans x -1 to 15 (eggs 2 wide around columns 0 to 14) and y 4 to 30.
void setup_camera(Engine& engine) {
    Camera& cam = engine.camera();
    // Half a height of 14.5 around y 16.5 shows y 2 to 31, a little more than the field; x 7 is
    // the middle column.
    cam.half_height = 14.5f;
    cam.position = {7.0f, 16.5f, -10.0f};
    cam.background = {0.12f, 0.16f, 0.28f, 1.0f};
}

/// Width in pixels of the corner controls' layout beside the walls: the labels of the top left corner and
/// the buttons of the top right one each take up to 280 pixels from their edge.
constexpr float kHudColumn = 300.0f;

/// Shrinks the corner controls `hud` (hung from a top corner of the screen) about that corner until they
/// fit in the strip beside the walls, whose outer faces stand at x -2.8 and 16.8 (9.8 either side of the
/// camera): a screen narrower than 16:9 leaves that strip too narrow for them at their own size.
/// Fitted again for another screen size, the shrinking undone first.
void fit_beside_walls(Engine& engine, const std::vector<GameObject*>& hud) {
    const Camera& cam = engine.camera();
    const float pixels_per_unit = 0.5f * static_cast<float>(engine.screen().height) / cam.half_height;
    const float strip = 0.5f * static_cast<float>(engine.screen().width) - 9.8f * pixels_per_unit;
    const float k = std::clamp(strip / kHudColumn, 0.1f, 1.0f);
    for (GameObject* o : hud) {
        if (o == nullptr || o->ui() == nullptr)
            continue;
        const float before = o->local_scale.x > 0.0f ? o->local_scale.x : 1.0f;
        o->ui()->anchored_position = o->ui()->anchored_position * (k / before);
        o->local_scale = {k, k, 1.0f};
    }
}

/// The egg screens are laid out in pixels about the screen's corners and middle: a resize fits the corner
/// controls `hud` beside the walls again and redraws the boards' frames for the new height.
void relayout_egg_screen(Engine& engine, GameObject& canvas, std::vector<GameObject*> hud,
                         std::vector<GameObject*> setting_rows) {
    std::vector<Ref<GameObject>> kept_hud(hud.begin(), hud.end());
    std::vector<Ref<GameObject>> kept_rows(setting_rows.begin(), setting_rows.end());
    Ref<GameObject> kept(&canvas);
    kit::Relayout::of(engine).add(canvas.token(), [&engine, kept, kept_hud, kept_rows](float, float) {
        std::vector<GameObject*> hud_now;
        for (const Ref<GameObject>& o : kept_hud)
            hud_now.push_back(o.get());
        fit_beside_walls(engine, hud_now);
        GameObject* c = kept.get();
        if (c == nullptr)
            return;
        for (const char* name : {"gameOver", "rewardHelp_board"}) {
            if (GameObject* board = c->find_child(name))
                kit::frame_board(*board);
        }
        GameObject* setting = c->find_child("setting");
        if (setting == nullptr)
            return;
        kit::frame_board(*setting);
        std::vector<GameObject*> rows;
        for (const Ref<GameObject>& o : kept_rows)
            rows.push_back(o.get());
        kit::spread_rows(*setting, rows);
        if (GameObject* help = c->find_child("help_board"))
            kit::place_help(engine, *setting, *help);
    });
}

/// The side walls, both tagged "left". Their inner faces stand at x -0.8 and 14.8, so a flying egg
/// (contact radius 0.8) turns when its centre passes x 0 or x 14, the outer columns.
void side_walls(Engine& engine) {
    for (int side = 0; side < 2; ++side) {
        GameObject& wall = engine.create_object(side == 0 ? "wall_left" : "wall_right");
        wall.set_tag("left");
        // With a width of 2 the inner faces come out at -1.8 + 1 = -0.8 and 15.8 - 1 = 14.8. The
        // height of 36 around y 17 reaches from -1 to 35, beyond the view at both ends, so an egg
        // cannot pass above or below a wall on screen.
        wall.set_position(Vec3{side == 0 ? -1.8f : 15.8f, 17.0f, 0.0f});
        wall.add_box_collider({2.0f, 36.0f});
        SpriteRenderer& s = wall.add_sprite(ui_art::kSheet, ui_art::white);
        s.size = {2.0f, 36.0f};
        s.color = {0.35f, 0.42f, 0.6f, 1.0f};
    }
}

/// The bar above the grid, tagged "top_bar". Its lower face at y 28.5 meets a flying egg's centre at
/// 27.7, so a shot through a gap in the top row (y 27.6) settles into that row.
GameObject& top_bar(Engine& engine, const char* name) {
    GameObject& bar = engine.create_object(name);
    bar.set_tag("top_bar");
    // The height of 2 puts the lower face at 29.5 - 1 = 28.5. The width of 18 spans x -2 to 16,
    // past the inner faces of both side walls, which leaves no gap in the corners.
    bar.set_position(Vec3{7.0f, 29.5f, 0.0f});
    bar.add_box_collider({18.0f, 2.0f});
    SpriteRenderer& s = bar.add_sprite(ui_art::kSheet, ui_art::white);
    s.size = {18.0f, 2.0f};
    s.color = {0.55f, 0.4f, 0.3f, 1.0f};
    return bar;
}

/// The field's backdrop behind the eggs.
void field_background(Engine& engine) {
    GameObject& back = engine.create_object("background");
    // Centred on (7, 17) with size 16 by 26, the picture covers exactly x -1 to 15 and y 4 to 30.
    // Its z of 5 lies beyond the eggs at z 0, seen from the camera at z -10.
    back.set_position(Vec3{7.0f, 17.0f, 5.0f});
    SpriteRenderer& s = back.add_sprite("background_game", 0);
    s.size = {16.0f, 26.0f};
}

void aiming_line(Engine& engine) {
    GameObject& line = engine.create_object("Line");
    // The line component goes on first, so it is present when `Draw_line` is added.
    line.add_line();
    line.add<Draw_line>();
}

/// The pause keys, and the controls board on the settings board.
void bind_pause_keys(Engine& engine, GameObject* setting, const char* goal) {
    kit::bind_pause_keys(engine, "btnPause", "btnsetting_Resume");
    if (setting == nullptr)
        return;
    kit::add_help(engine, *setting, "btnPause",
                  std::string("Left and Right, or the gamepad's stick or d-pad: aim\n"
                              "Space, Up or gamepad A: shoot    Or touch the field and let go\n\n"
                              "Make a group of three or more of one colour: it pops,\n"
                              "and the eggs left hanging fall.\n") +
                      goal);
}

struct Boards {
    GameObject* blackGround;
    GameObject* gameOver;
    GameObject* rewardHelp_board;
    GameObject* setting;
    GameObject* volume;                     ///< the master volume, the settings board's last row
    std::vector<GameObject*> setting_rows;  ///< the settings board's rows, spread down it in this order
};

/// The dimming backdrop, the game-over board, the reward offer and the settings board, in drawing order.
template <class Controller>
Boards common_boards(Engine& engine, GameObject& canvas, Controller& c) {
    Boards b{};
    b.blackGround = &kit::build_backdrop(engine, "blackGround", canvas);
    b.blackGround->set_tag(kBoardTag);

    const kit::BoardStyle style = board_style();
    kit::BuiltBoard over = kit::build_board(
        engine, &canvas, style,
        egg_board("gameOver", {460.0f, 400.0f},
                  {{"txtGameOver", "Game Over", {0.0f, 150.0f}, {420.0f, 60.0f}, 44}},
                  {{"btnNewgame", "New Game", {0.0f, -40.0f}, [&c] { c.Restart(); }, kit::KeyRole::first},
                   {"btnMainMenu", "Main Menu", {0.0f, -115.0f}, [&c] { c.GoMainMenu(); }}}));
    b.gameOver = over.panel;
    c.btnNewgame = over.buttons[0];
    c.btnMainMenu = over.buttons[1];

    kit::BuiltBoard reward = kit::build_board(
        engine, &canvas, style,
        egg_board(
            "rewardHelp_board", {460.0f, 320.0f},
            {{"lblWatchVideo", "Watch a video to keep playing?", {0.0f, 80.0f}, {420.0f, 100.0f}, 26}},
            {{"btnWatchVideo", "Watch Video", {0.0f, -30.0f}, [&c] { c.Reward_Help(); }, kit::KeyRole::first},
             {"btnCancel", "Cancel", {0.0f, -105.0f}, [&c] { c.Reward_Help_NO(); }, kit::KeyRole::back}}));
    b.rewardHelp_board = reward.panel;
    c.lblWatchVideo = reward.labels[0];
    c.btnWatchVideo = reward.buttons[0];
    c.btnCancel = reward.buttons[1];

    kit::BuiltBoard setting = kit::build_board(
        engine, &canvas, style,
        egg_board("setting", {420.0f, 440.0f}, {},
                  {{"btnsetting_Resume",
                    "Resume",
                    {0.0f, 120.0f},
                    [&c] { c.Resume(); },
                    kit::KeyRole::first_and_back},
                   {"btnsetting_Newbgame", "New Game", {0.0f, 45.0f}, [&c] { c.Restart(); }},
                   {"btnsetting_MainMenu", "Main Menu", {0.0f, -30.0f}, [&c] { c.GoMainMenu(); }},
                   {"btnsetting_Symbols", egg_symbols_label(egg_symbols_on(engine)), {0.0f, -105.0f}, [&c] {
                        c.Symbols_toggle();
                    }}}));
    b.setting = setting.panel;
    if (b.setting != nullptr) {
        // The master volume under the game's own rows (the egg games have no touch controls to set).
        b.volume = kit::add_volume_button(engine, *b.setting, style, {}, kButton, button_font(kButton));
        b.setting_rows = setting.buttons;
        b.setting_rows.push_back(b.volume);
        kit::spread_rows(*b.setting, b.setting_rows);
    }
    c.btnsetting_Resume = setting.buttons[0];
    c.btnsetting_Newbgame = setting.buttons[1];
    c.btnsetting_MainMenu = setting.buttons[2];
    c.btnsetting_Symbols = setting.buttons[3];

    c.blackGround = b.blackGround;
    c.gameOver = b.gameOver;
    c.rewardHelp_board = b.rewardHelp_board;
    c.setting = b.setting;
    return b;
}

/// Pause, settings and sound buttons in the top right corner.
template <class Controller>
void hud_buttons(Engine& engine, GameObject& canvas, Controller& c) {
    const Vec2 menu_size{120.0f, 56.0f};
    const std::vector<GameObject*> built = top_bar_buttons(
        engine, canvas,
        {corner_icon("btnPause", {-60.0f, -45.0f}, kit::ui_art::kIconSheet, 4, [&c] { c.Pause(); }),
         {.name = "btnSetting",
          .position = {-170.0f, -45.0f},
          .size = menu_size,
          .text = "Menu",
          .font = button_font(menu_size),
          .pressed = [&c] { c.Setting(); },
          .anchor = kTopRight},
         corner_icon("sound_Btn", {-60.0f, -125.0f}, kit::ui_art::kIconSheet, 0, [&c] { c.Mute_isON(); })});
    c.pause_button = built[0];
    c.sound_Btn = built[2];
}

}  // namespace

void build_game_play(Engine& engine) {
    setup_camera(engine);
    field_background(engine);
    GameObject& grid_object = engine.create_object("EggsGen");
    grid_object.add<EggsGen>();
    side_walls(engine);
    top_bar(engine, "top_bar");
    aiming_line(engine);

    GameObject& controller_object = engine.create_object("GamePlayController");
    GamePlayController& c = controller_object.add<GamePlayController>();

    GameObject& canvas_root = canvas(engine, "Canvas");
    label(engine, "txtScore", canvas_root, kTopLeft, {150.0f, -40.0f}, {260.0f, 40.0f}, "Score", 28);
    c.score_text =
        &label(engine, "score_text", canvas_root, kTopLeft, {150.0f, -85.0f}, {260.0f, 50.0f}, "0", 40);
    hud_buttons(engine, canvas_root, c);
    c.change_images_Btn = top_bar_buttons(engine, canvas_root,
                                          {corner_icon("change_images_Btn", {-60.0f, -205.0f},
                                                       "change_texture", 0, [&c] { c.Change_eggs(); })})
                              .front();
    const std::vector<GameObject*> hud = {engine.find("txtScore"),   c.score_text, c.pause_button,
                                          engine.find("btnSetting"), c.sound_Btn,  c.change_images_Btn};
    fit_beside_walls(engine, hud);
    Boards b = common_boards(engine, canvas_root, c);
    if (b.gameOver != nullptr) {
        kit::BuiltBoard scores = add_to(engine, *b.gameOver,
                                        {{"txtEndScore", "Score", {-100.0f, 90.0f}, {180.0f, 40.0f}, 28},
                                         {"end_score_text", "0", {100.0f, 90.0f}, {180.0f, 40.0f}, 32},
                                         {"txtBestScore", "Best", {-100.0f, 40.0f}, {180.0f, 40.0f}, 28},
                                         {"best_score_text", "0", {100.0f, 40.0f}, {180.0f, 40.0f}, 32}},
                                        {});
        c.end_score_text = scores.labels[1];
        c.best_score_text = scores.labels[3];
    }
    bind_pause_keys(engine, b.setting, "Keep the eggs from reaching the bottom.");
    relayout_egg_screen(engine, canvas_root, hud, b.setting_rows);
}

void build_bando_play(Engine& engine) {
    // Map levels are numbered from 1; a session that never chose one starts there.
    if (session::DontDestroy_manager* s = session::session_of(engine, "egg map scene");
        s != nullptr && s->level_text < 1)
        s->level_text = 1;
    setup_camera(engine);
    field_background(engine);
    GameObject& grid_object = engine.create_object("EggsGen_BanDo");
    EggsGen_BanDo& g = grid_object.add<EggsGen_BanDo>();
    side_walls(engine);
    GameObject& wall = top_bar(engine, "top_wall");
    g.top_wall = &wall;
    aiming_line(engine);

    GameObject& controller_object = engine.create_object("Bando_PlayController");
    Bando_PlayController& c = controller_object.add<Bando_PlayController>();
    c.top_wall = &wall;

    GameObject& canvas_root = canvas(engine, "Canvas");
    c.Level_text =
        &label(engine, "Level_text", canvas_root, kTopLeft, {150.0f, -50.0f}, {260.0f, 50.0f}, "Level", 36);
    hud_buttons(engine, canvas_root, c);
    const std::vector<GameObject*> hud = {c.Level_text, c.pause_button, engine.find("btnSetting"),
                                          c.sound_Btn};
    fit_beside_walls(engine, hud);
    c.Level_start =
        &label(engine, "Level_start", canvas_root, kCentre, {0.0f, 40.0f}, {640.0f, 120.0f}, "Level", 60);
    c.Level_complete = &label(engine, "Level_complete", canvas_root, kCentre, {0.0f, 40.0f}, {640.0f, 120.0f},
                              "Well Done!", 60);
    c.lblCompleteLevel = &label(engine, "lblCompleteLevel", *c.Level_complete, kCentre, {0.0f, -80.0f},
                                {640.0f, 50.0f}, "", 30);
    c.Level_complete->set_active(false);
    Boards b = common_boards(engine, canvas_root, c);
    if (b.gameOver != nullptr)
        c.btnSelectLevel =
            add_to(engine, *b.gameOver, {},
                   {{"btnSelectLevel", "Select Level", {0.0f, 35.0f}, [&c] { c.GoBanDoMenu(); }}})
                .buttons[0];
    if (b.setting != nullptr) {
        c.btnsetting_SelectLevel =
            add_to(engine, *b.setting, {},
                   {{"btnsetting_SelectLevel", "Select Level", {0.0f, -105.0f}, [&c] { c.GoBanDoMenu(); }}})
                .buttons[0];
        b.setting_rows = {c.btnsetting_Resume,      c.btnsetting_Newbgame, c.btnsetting_MainMenu,
                          c.btnsetting_SelectLevel, c.btnsetting_Symbols,  b.volume};
        kit::spread_rows(*b.setting, b.setting_rows);
    }
    bind_pause_keys(engine, b.setting, "Clear every egg to pass the level.");
    relayout_egg_screen(engine, canvas_root, hud, b.setting_rows);
}

void build_bando_menu_part(Engine& engine) {
    // Makes just the manager. The buttons need a reference to it, so they are built by the
    // separate function below.
    GameObject& manager_object = engine.create_object("Bando_Menu_manager");
    manager_object.add<Bando_Menu_manager>();
}

namespace {

constexpr const char* kMenuButtons[] = {"btnThuThach", "btnBanDo", "btnQuayLai"};

/// The egg map menu's column for a screen `height` pixels high: its three buttons, one under another, and
/// the eight egg colours under them, two rows of four.
void place_bando_menu(GameObject& canvas_root, float height) {
    const float u = 0.1f * height;
    const Vec2 size{2.8f * u, 1.0f * u};
    for (int i = 0; i < 3; ++i)
        kit::place_child(canvas_root, kMenuButtons[i],
                         {-1.6f * u, (-0.8f - 1.2f * static_cast<float>(i)) * u}, size, button_font(size));
    const float egg = 0.62f * u;
    for (int colour = 0; colour < 8; ++colour) {
        const Vec2 at{-1.6f * u + (static_cast<float>(colour % 4) - 1.5f) * 0.68f * u,
                      -4.1f * u - static_cast<float>(colour / 4) * 0.68f * u};
        kit::place_child(canvas_root, "EggMenuEgg" + std::to_string(colour), at, {egg, egg});
    }
}

}  // namespace

void build_bando_menu_buttons(Engine& engine, Bando_Menu_manager& m) {
    // A column in the top right corner, clear of the level grid and of the screen's own back button.
    GameObject& canvas_root = canvas(engine, "EggMenuCanvas");
    const std::function<void()> presses[] = {[&m] { m.ThuThach(); }, [&m] { m.BanDo(); },
                                             [&m] { m.QuayLai(); }};
    const char* texts[] = {"Challenge", "Egg Map", "Main Menu"};
    for (int i = 0; i < 3; ++i)
        button(engine, kMenuButtons[i], canvas_root, kTopRight, {}, {}, texts[i], presses[i]);
    // The eight egg colours, with their symbols while those are on.
    apply_egg_symbols(engine);
    for (int colour = 0; colour < 8; ++colour) {
        GameObject& picture =
            kit::make_rect(engine, "EggMenuEgg" + std::to_string(colour), &canvas_root, {}, {});
        picture.add_sprite("eggs_resource", colour);
        kit::anchored(picture, kTopRight);
    }
    place_bando_menu(canvas_root, static_cast<float>(engine.screen().height));
    Ref<GameObject> kept(&canvas_root);
    kit::Relayout::of(engine).add(canvas_root.token(), [kept](float, float h) {
        if (GameObject* c = kept.get())
            place_bando_menu(*c, h);
    });
}

}  // namespace kb::eggs
