#include "maze/maze_screen.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bomber/bomber_art.h"
#include "bomber/bomber_templates.h"
#include "kit/board.h"
#include "kit/device_rows.h"
#include "kit/help_board.h"
#include "kit/pause_board.h"
#include "kit/relayout.h"
#include "kit/top_bar.h"
#include "kit/touch_controls_view.h"
#include "kit/widgets.h"
#include "maze/gameplay_manager.h"
#include "maze/maze_art.h"
#include "maze/maze_templates.h"
#include "platform/core/engine.h"
#include "session/scene_names.h"

namespace kb::maze {

namespace {

using M = GamePlay_manager;
using Action = void (GamePlay_manager::*)();
namespace bpath = bomber::path;

/// The top bar: sound and settings on the right, pad size, level, score, time and lives from the left.
std::vector<kit::TopBarItem> top_bar(GamePlay_manager& manager, float w, float h) {
    auto on = [&](Action action) { return kit::click_handler(manager, action); };
    return kit::round_top_bar(w, h,
                              {.sound = on(&M::_Mute_isON),
                               .settings = on(&M::_Setting),
                               .larger = on(&M::zoom_big),
                               .smaller = on(&M::zoom_small),
                               .sound_field = &manager.sound_Btn,
                               .counters = {{"level_txt", "level", &manager.level_txt},
                                            {"score", "0", &manager.score},
                                            {"time_txt", "0:00", &manager.time_txt},
                                            {"life_remain_txt", "left 3", &manager.life_remain_txt}}});
}

/// One of the side buttons: its name, text, height on the screen, click and the manager's fields.
struct SideItem {
    const char* name;
    const char* text;
    float y;
    Action pressed;
    Ref<GameObject>* button;
    Ref<GameObject>* label;
};

/// Where the side buttons sit on a screen `w` x `h`: their column, size and font.
struct SideColumn {
    float x, bw, bh;
    int font;
};
SideColumn side_column(float w, float h) {
    return {0.5f * w - 0.1f * h, 0.2f * h, 0.09f * h, static_cast<int>(std::floor(0.03f * h))};
}

/// The skin, pillar and companion buttons, down the right edge between the top bar and the bomb button and
/// as wide as it: that strip is beside the field already, so they take no room from it. Each button's text
/// is its label.
std::vector<SideItem> side_items(GamePlay_manager& manager, float h) {
    const float bh = 0.09f * h;
    const float gap = 0.02f * h;
    const float top = 0.5f * h - 0.08f * h - gap - 0.5f * bh;
    // The companion first: the other two show only in full mode, so the shown ones leave no gap.
    return {
        {"player_team_btn", "Team mate", top, &M::player_team_click, nullptr, nullptr},
        {"man_woman_btn", "Crawlix", top - (bh + gap), &M::_Change_sprite, &manager.man_woman_btn,
         &manager.man_woman_txt},
        {"hide_border_btn", "Hide border", top - 2.0f * (bh + gap), &M::_Hide_show_border,
         &manager.hide_border_btn, &manager.hide_border_txt},
    };
}

/// Places the companion button's picture and moves its text over to leave the picture room.
void place_companion(GameObject& button, const SideColumn& c) {
    if (GameObject* waiting = button.find_child("teamate"))
        kit::set_rect(*waiting, {-0.5f * c.bw + 0.5f * c.bh, 0.0f}, {c.bh, c.bh});
    if (GameObject* text = button.find_child("Text")) {
        text->ui()->stretch = false;
        kit::set_rect(*text, {0.5f * c.bh, 0.0f}, {c.bw - c.bh, c.bh});
    }
}

void build_side_controls(Engine& engine, GameObject& canvas, GamePlay_manager& manager, float w, float h) {
    const SideColumn c = side_column(w, h);
    for (const SideItem& item : side_items(manager, h)) {
        // The companion follows the classic player only.
        if (item.button == nullptr && manager.mode == MazeMode::fresh)
            continue;
        GameObject* o = kit::from_template(engine, bpath::button, item.name, &canvas, {c.x, item.y},
                                           {c.bw, c.bh}, item.text, c.font);
        if (o == nullptr)
            return;
        if (o->button())
            o->button()->on_click = kit::click_handler(manager, item.pressed);
        if (item.button)
            *item.button = o;
        if (item.label)
            *item.label = o;
        if (item.button == nullptr) {
            // The companion waiting to be called: its picture on the button, gone once it has joined.
            GameObject& waiting = kit::make_rect(engine, "teamate", o, {}, {});
            waiting.add_sprite(std::string(bomber::art::chara_sheet), 0);
            waiting.add_animator(std::string(art::look_of(1).stand));
            place_companion(*o, c);
        }
    }
}

void place_side_controls(GameObject& canvas, GamePlay_manager& manager, float w, float h) {
    const SideColumn c = side_column(w, h);
    for (const SideItem& item : side_items(manager, h)) {
        GameObject* o = canvas.find_child(item.name);
        if (o == nullptr)
            continue;
        kit::set_rect(*o, {c.x, item.y}, {c.bw, c.bh});
        if (TextLabel* t = kit::label_of(*o))
            t->font_size = c.font;
        if (item.button == nullptr)
            place_companion(*o, c);
    }
}

/// The boards on a screen `w` x `h`, each with the manager's field that keeps it.
std::vector<std::pair<Ref<GameObject>*, kit::Board>> boards(GamePlay_manager& manager, float w, float h) {
    const int b = static_cast<int>(std::floor(0.04f * h));
    const int title_font = static_cast<int>(std::floor(1.4f * static_cast<float>(b)));
    auto on = [&](Action action) { return kit::click_handler(manager, action); };
    auto board = [&](const char* name, std::vector<kit::BoardLabel> labels,
                     std::vector<kit::BoardButton> rows) {
        return kit::Board{.name = name,
                          .position = {0, 0},
                          .size = {0.6f * w, 0.8f * h},
                          .labels = std::move(labels),
                          .button_size = {0.34f * h, 0.1f * h},
                          .button_font = b,
                          .buttons = std::move(rows)};
    };
    auto title = [&](const char* text, Vec2 position, int font) {
        return kit::BoardLabel{"win go_lbl", text, position, {0.5f * h, 0.2f * h}, font};
    };
    return {
        {&manager.gameOver,
         board("gameOver", {title("YOU LOOSE!", {0, 0.26f * h}, title_font)},
               {{"go_restart", "Restart", {0, 0.08f * h}, on(&M::_Restart), kit::KeyRole::first},
                {"go_level", "Select Level", {0, -0.08f * h}, on(&M::_GoBando)},
                {"go_main_menu", "Main Menu", {0, -0.24f * h}, on(&M::_GoMainMenu)}})},
        {&manager.rewardHelp_board,
         board("rewardHelp_board", {title("Watch video to get 1 life", {0, 0.1f * h}, b)},
               {{"reward Cancel",
                 "Cancel",
                 {-0.2f * h, -0.1f * h},
                 on(&M::_Reward_Help_NO),
                 kit::KeyRole::back},
                {"reward OK", "OK", {0.2f * h, -0.1f * h}, on(&M::_Reward_Help), kit::KeyRole::first}})},
        {&manager.gameWin,
         board("gameWin", {title("YOU WIN!", {0, 0.26f * h}, title_font)},
               {{"go_next", "Next Level", {0, 0.08f * h}, on(&M::_newGame), kit::KeyRole::first},
                {"go_level", "Select Level", {0, -0.08f * h}, on(&M::_GoBando)},
                {"go_main_menu", "Main Menu", {0, -0.24f * h}, on(&M::_GoMainMenu)}})},
        {&manager.setting,
         board("setting", {},
               {{"go_continue", "Continue", {0, 0.3f * h}, on(&M::_Resume), kit::KeyRole::first_and_back},
                {"go_restart_p", "Restart", {0, 0.18f * h}, on(&M::_Restart)},
                {"go_reset", "Reset power-ups", {0, 0.06f * h}, on(&M::_player_SetDefault)},
                {"go_level", "Select Level", {0, -0.06f * h}, on(&M::_GoBando)},
                {"go_main_menu", "Main Menu", {0, -0.18f * h}, on(&M::_GoMainMenu)}})},
    };
}

/// The device's own settings side by side under the settings board's buttons, on a screen `w` x `h`.
struct DeviceRows {
    Vec2 volume_at, touch_at, size;
    int font;
};
DeviceRows device_rows(float w, float h) {
    return {{-0.145f * w, -0.31f * h},
            {0.145f * w, -0.31f * h},
            {0.27f * w, 0.08f * h},
            static_cast<int>(std::floor(0.04f * h))};
}

void build_boards(Engine& engine, GameObject& canvas, GamePlay_manager& manager, float w, float h) {
    const kit::BoardStyle style =
        kit::template_style(std::string(bpath::board), std::string(bpath::label), std::string(bpath::button));
    for (const auto& [field, shape] : boards(manager, w, h)) {
        if (GameObject* built = kit::build_board(engine, &canvas, style, shape).panel)
            *field = built;
    }
    if (GameObject* setting = manager.setting.get()) {
        const DeviceRows rows = device_rows(w, h);
        kit::add_volume_button(engine, *setting, style, rows.volume_at, rows.size, rows.font);
        kit::add_touch_controls_button(engine, *setting, style, rows.touch_at, rows.size, rows.font);
    }
    // The new mode lays a trail in place of bombs.
    constexpr const char* kClassic =
        "Arrows or W A S D, the joystick, or the gamepad's d-pad or stick: walk\n"
        "Space or Z, the bomb button, or gamepad A: put a bomb\n\n"
        "Blast every enemy and the gate opens (it hides under a brick).\n"
        "Walk into the open gate before the clock runs out.";
    constexpr const char* kNew =
        "Arrows or W A S D, the joystick, or the gamepad's d-pad or stick: walk\n"
        "Space or Z, the bomb button, or gamepad A: lay a trail (for 10 s)\n\n"
        "Walk back onto your trail to close a loop: it explodes and destroys\n"
        "the enemies and plain bricks inside. No enemy left: level passed.";
    if (GameObject* board = manager.setting.get())
        kit::add_help(engine, *board, "go_setting",
                      engine.screen_name() == session::screens::kMazeNew ? kNew : kClassic);
}

}  // namespace

void build_maze_screen(Engine& engine, GamePlay_manager& manager) {
    const float w = static_cast<float>(engine.screen().width);
    const float h = static_cast<float>(engine.screen().height);
    GameObject& canvas = kit::make_canvas(engine, "Default_Parent");
    manager.sound_icon = std::string(bomber::art::icon_sheet);
    engine.instantiate(path::joystick, &canvas);
    engine.instantiate(path::put_bomb, &canvas);
    kit::build_top_bar(engine, &canvas, top_bar(manager, w, h));
    build_side_controls(engine, canvas, manager, w, h);
    // The boards come last, so they lie over every other control.
    build_boards(engine, canvas, manager, w, h);

    // Keys press the very controls the pointer presses.
    kit::bind_pad_keys(engine,
                       {"joystick_up", "joystick_down", "joystick_left", "joystick_right", "putBomb"});
    kit::bind_pause_keys(engine, "go_setting", "go_continue");
    kit::add_touch_controls_view(engine, {"joystick", "putBomb"});

    // A resize places all of it again; the manager then sizes the pad and fits the camera.
    Ref<GameObject> kept(&canvas);
    GamePlay_manager* m = &manager;
    kit::Relayout::of(engine).add(manager.token(), [&engine, kept, m](float w, float h) {
        if (GameObject* c = kept.get())
            place_maze_screen(engine, *c, *m, w, h);
    });
}

void place_maze_screen(Engine& engine, GameObject& canvas, GamePlay_manager& manager, float w, float h) {
    kit::place_top_bar(engine, &canvas, top_bar(manager, w, h));
    place_side_controls(canvas, manager, w, h);
    for (const auto& [field, shape] : boards(manager, w, h)) {
        if (GameObject* board = field->get())
            kit::place_board(*board, shape);
    }
    if (GameObject* setting = manager.setting.get()) {
        const DeviceRows rows = device_rows(w, h);
        kit::place_device_button(*setting, kit::kVolumeButton, rows.volume_at, rows.size, rows.font);
        kit::place_device_button(*setting, kit::kTouchControlsButton, rows.touch_at, rows.size, rows.font);
        if (GameObject* help = canvas.find_child("help_board"))
            kit::place_help(engine, *setting, *help);
    }
}

}  // namespace kb::maze
