/*
 * Runs the screen of a bomber round: it builds the top bar, controls and boards, steps the round
 * each frame and answers the buttons. `start` calls `layout` first, which creates the labels that
 * the later lines of `start` fill. `top_bar`, `boards` and `device_rows` only describe the screen,
 * computed from `wid` and `hei`; `layout` builds from these descriptions and `relayout_round`
 * places the existing objects by them again after a resize. Level, score and lives are kept in the
 * session object, which may be absent, so its users check for null.
 */
#include "bomber/gameplay_manager_bomb_new.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/bomber_templates.h"
#include "kit/board.h"
#include "kit/device_rows.h"
#include "kit/help_board.h"
#include "kit/pad_size.h"
#include "kit/pause_board.h"
#include "kit/relayout.h"
#include "kit/top_bar.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "session/stored_keys.h"

namespace kb::bomber {

namespace {

using Action = void (GamePlay_manager_bomb_new::*)();
using kit::click_handler;
using kit::set_rect;

/// The bomber's boards: a framed panel, labels and buttons from the round's canvas templates.
kit::BoardStyle board_style() {
    return kit::template_style(std::string(path::board), std::string(path::label), std::string(path::button));
}

}  // namespace

void GamePlay_manager_bomb_new::awake() {
    round_created(engine());
    _MakeInstance();
}

void GamePlay_manager_bomb_new::start() {
    // Has to come first: the text fields set below are bound to their labels while the top bar is
    // built.
    layout();
    time_countdown = true;
    apply_stored_sound(engine());
    apply_stored_power_ups(engine());

    session::DontDestroy_manager* session = session::session_of(engine(), "GamePlay_manager_bomb_new");
    // Lives go back to 3 at each round start, while level and score are carried over from the
    // session. The label text below repeats the 3, so change both together. Without a session the
    // screen shows level 1 and score 0.
    if (session)
        session->life_left = 3;
    set_text(life_remain_txt, "Left 3");
    set_text(level_txt, "level " + std::to_string(session ? session->level_bomb : 1));
    show_score(session ? session->score_int : 0);
    set_text(time_txt, "0:00");
}

void GamePlay_manager_bomb_new::update() {
    // This work also runs while the time scale is 0 (the frame time is then 0).
    shake_step(engine());
    // Until `start_game` is set only the shake step runs, so the clock, lives and win steps stand
    // still.
    if (!start_game)
        return;
    reward_handoff_step(engine());
    win_step(engine());
    clock_step(engine());
    lives_step(engine());
    game_over_step();
}

// Buttons -------------------------------------------------------------------------------------------------

void GamePlay_manager_bomb_new::f_restart() {
    // `level_bomb` isn't touched, so the same level is played again.
    engine().load_scene(session::screens::kBomber);
}

void GamePlay_manager_bomb_new::f_next() {
    // The level is raised before the scene is loaded, so that the new round's `start` reads the
    // new number. Without a session the scene still loads, but no level is counted. No upper limit
    // is applied here.
    if (session::DontDestroy_manager* session = session::session_of(engine(), "GamePlay_manager_bomb_new"))
        session->level_bomb += 1;
    engine().load_scene(session::screens::kBomber);
}

void GamePlay_manager_bomb_new::f_select_level() {
    engine().load_scene(session::screens::kLevelSelect);
}

void GamePlay_manager_bomb_new::f_go_home() {
    engine().load_scene(session::screens::kHomeAlias);
}

// Does the same as `_Resume`; the settings board's Continue button is wired to this one.
void GamePlay_manager_bomb_new::f_cancel() {
    kit::close_pause(engine(), setting.get());
}

void GamePlay_manager_bomb_new::_Setting() {
    // While the flag is false the settings button does nothing.
    if (!show_setting_status)
        return;
    kit::open_pause(engine(), setting.get());
}

void GamePlay_manager_bomb_new::_Resume() {
    kit::close_pause(engine(), setting.get());
}

void GamePlay_manager_bomb_new::_Restart() {
    engine().load_scene(session::screens::kBomber);
}
void GamePlay_manager_bomb_new::_GoMainMenu() {
    engine().load_scene(session::screens::kHome);
}
void GamePlay_manager_bomb_new::_GoBando() {
    engine().load_scene(session::screens::kLevelSelectAlias);
}

void GamePlay_manager_bomb_new::_newGame() {
    // The flag is set before the tank scene is loaded and stays in the session; without a session
    // the scene loads all the same.
    if (session::DontDestroy_manager* session = session::session_of(engine(), "GamePlay_manager_bomb_new"))
        session->run_inter_status = true;
    engine().load_scene(session::screens::kTank);
}

void GamePlay_manager_bomb_new::_Mute_isON() {
    toggle_sound(engine());
}

void GamePlay_manager_bomb_new::_Reward_Help() {
    accept_reward(engine());
}

void GamePlay_manager_bomb_new::_Reward_Help_NO() {
    decline_reward();
}

void GamePlay_manager_bomb_new::_player_SetDefault() {
    reset_power_ups(engine());
}

void GamePlay_manager_bomb_new::zoom_big() {
    grow_pad(engine());
    // The pad's new size changes the room left for the field, so the fit must follow the resize.
    // The screen itself hasn't changed, so the kept camera is still right and no `refit` is
    // needed.
    field_camera_.fit(engine());
}

void GamePlay_manager_bomb_new::zoom_small() {
    shrink_pad(engine());
    field_camera_.fit(engine());
}

void GamePlay_manager_bomb_new::show_lives(int lives) {
    set_text(life_remain_txt, "Left " + std::to_string(lives));
}

void GamePlay_manager_bomb_new::show_score(int score) {
    set_text(score_txt, "score " + std::to_string(score));
}

namespace {

/// What the bomber's controls board says.
constexpr const char* kControls =
    "Arrows or W A S D, the pad, or the gamepad's d-pad or stick: walk\n"
    "Space or Z, the bomb button, or gamepad A: put a bomb\n\n"
    "Blast every enemy and the gate opens (it hides under a brick).\n"
    "Walk into the open gate before the clock runs out.";

}  // namespace

// Layout --------------------------------------------------------------------------------------------------

void GamePlay_manager_bomb_new::layout() {
    // Set before anything is placed, because `top_bar`, `boards` and `device_rows` compute from
    // these two fields and would otherwise use old sizes.
    wid = static_cast<float>(engine().screen().width);
    hei = static_cast<float>(engine().screen().height);
    sound_icon = std::string(art::icon_sheet);
    mainCamera = &engine().camera();
    mainCamera->half_height = camera_size(wid, hei);

    GameObject* parent = engine().find_any("Default_Parent");
    if (parent == nullptr) {
        // Without the parent object nothing more is built: no top bar, controls or boards, and no
        // resize handler is registered.
        engine().log().write("GamePlay_manager_bomb_new: the scene has no object \"Default_Parent\"");
        return;
    }
    kit::build_top_bar(engine(), parent, top_bar());
    place_controls(engine(), mainCamera->half_height);
    build_boards(parent);
    // The camera must be kept before the fit changes it; kept afterwards, the fitted view would
    // become the start of later fits.
    field_camera_.keep_rule(*mainCamera);
    field_camera_.fit(engine());
    // Registered last, once the objects it moves exist. The two sizes passed in are ignored, since
    // `relayout_round` reads the screen itself.
    kit::Relayout::of(engine()).add(token(), [this](float, float) { relayout_round(); });
}

// Moves and resizes what `layout` built and creates nothing, so a board open during a resize
// remains the same object.
void GamePlay_manager_bomb_new::relayout_round() {
    GameObject* parent = engine().find_any("Default_Parent");
    if (parent == nullptr)
        return;
    wid = static_cast<float>(engine().screen().width);
    hei = static_cast<float>(engine().screen().height);
    kit::place_top_bar(engine(), parent, top_bar());
    // `boards` is called again for shapes that match the new `wid` and `hei`; a board that is gone
    // is skipped.
    for (const auto& [field, shape] : boards()) {
        if (GameObject* board = field->get())
            kit::place_board(*board, shape);
    }
    // The volume and touch-controls buttons and the help aren't part of the board's description,
    // so `place_board` doesn't cover them and they are placed here one by one.
    if (GameObject* board = setting.get()) {
        const DeviceRows rows = device_rows();
        kit::place_device_button(*board, kit::kVolumeButton, rows.volume_at, rows.size, rows.font);
        kit::place_device_button(*board, kit::kTouchControlsButton, rows.touch_at, rows.size, rows.font);
        if (GameObject* help = parent->find_child("help_board"))
            kit::place_help(engine(), *board, *help);
    }
    // The manager passes itself as the pad layout, so the controls are sized for the new camera
    // before the field is fitted around them.
    field_camera_.refit(engine(), *this);
}

// Each counter carries the address of the field that receives its label, so the fields must stay
// members of this object. The texts here are placeholders that `start` overwrites.
std::vector<kit::TopBarItem> GamePlay_manager_bomb_new::top_bar() {
    using M = GamePlay_manager_bomb_new;
    auto on = [this](Action action) { return click_handler(*this, action); };
    return kit::round_top_bar(wid, hei,
                              {.sound = on(&M::_Mute_isON),
                               .settings = on(&M::_Setting),
                               .larger = on(&M::zoom_big),
                               .smaller = on(&M::zoom_small),
                               .sound_field = &sound_Btn,
                               .counters = {{"level_txt", "level", &level_txt},
                                            {"score_txt", "score", &score_txt},
                                            {"time_txt", "0:00", &time_txt},
                                            {"life_remain_txt", "Left 3", &life_remain_txt}}});
}

// On a 1280 by 720 screen the buttons are 345.6 by 57.6, at x -185.6 and 185.6 and y -248.4, with
// font size 28. Their centres are 371.2 apart, which leaves a gap of 25.6.
GamePlay_manager_bomb_new::DeviceRows GamePlay_manager_bomb_new::device_rows() const {
    // The device's own settings side by side under the settings board's buttons.
    return {{-0.145f * wid, -0.345f * hei},
            {0.145f * wid, -0.345f * hei},
            {0.27f * wid, 0.08f * hei},
            static_cast<int>(std::floor(0.04f * hei))};
}

// Pairs each board's shape with the address of the field that holds it: `build_boards` writes
// through the address and `relayout_round` reads through it. Keep the settings board in the list,
// since `build_boards` uses it right after its loop.
std::vector<std::pair<Ref<GameObject>*, kit::Board>> GamePlay_manager_bomb_new::boards() {
    // For a height of 720, 0.04 of it is 28.8, so the button font is 28; the title font is 1.4
    // times that, 39.2, cut to 39. Button rows are 115.2 apart and 72 high, which leaves 43.2
    // between them.
    const int b = static_cast<int>(std::floor(0.04f * hei));
    const int title_font = static_cast<int>(std::floor(1.4f * static_cast<float>(b)));
    using M = GamePlay_manager_bomb_new;
    auto on = [this](Action action) { return click_handler(*this, action); };
    auto board = [&](const char* name, std::vector<kit::BoardLabel> labels,
                     std::vector<kit::BoardButton> rows) {
        return kit::Board{.name = name,
                          .position = {0, 0},
                          .size = {0.6f * wid, 0.8f * hei},
                          .labels = std::move(labels),
                          .button_size = {0.3f * hei, 0.1f * hei},
                          .button_font = b,
                          .buttons = std::move(rows)};
    };
    // The titles share one object name, also on the boards that aren't about winning, so a search
    // by that name can't tell them apart.
    auto title = [&](const char* text, Vec2 position, int font) {
        return kit::BoardLabel{"win go_lbl", text, position, {0.5f * hei, 0.2f * hei}, font};
    };
    std::vector<std::pair<Ref<GameObject>*, kit::Board>> out;
    out.emplace_back(
        &gameOver,
        board("gameOver", {title("YOU LOOSE!", {0, 0.26f * hei}, title_font)},
              {{"win go_next", "Restart", {0, 0.08f * hei}, on(&M::f_restart), kit::KeyRole::first},
               {"win go_level", "Select Level", {0, -0.08f * hei}, on(&M::f_select_level)},
               {"go_home", "Go Home", {0, -0.24f * hei}, on(&M::f_go_home)}}));
    // Both buttons are named "reward Cancel", the OK button too; only the text, the handler and
    // the key role tell them apart.
    out.emplace_back(
        &rewardHelp_board,
        board(
            "rewardHelp_board", {title("Watch video to get 1 life", {0, 0.1f * hei}, b)},
            {{"reward Cancel",
              "Cancel",
              {-0.2f * hei, -0.1f * hei},
              on(&M::_Reward_Help_NO),
              kit::KeyRole::back},
             {"reward Cancel", "OK", {0.2f * hei, -0.1f * hei}, on(&M::_Reward_Help), kit::KeyRole::first}}));
    out.emplace_back(
        &gameWin, board("gameWin", {title("YOU WIN!", {0, 0.26f * hei}, title_font)},
                        {{"win go_next", "Next Level", {0, 0.08f * hei}, on(&M::f_next), kit::KeyRole::first},
                         {"win go_level", "Select Level", {0, -0.08f * hei}, on(&M::f_select_level)},
                         {"go_home", "Go Home", {0, -0.24f * hei}, on(&M::f_go_home)}}));
    // This board has no title, because its fourth button takes the top row at 0.24 of the height,
    // about where the others put theirs. Continue holds both key roles, so the first and the back
    // key lead to `f_cancel`.
    out.emplace_back(
        &setting,
        board("setting", {},
              {{"go_continue", "Continue", {0, 0.24f * hei}, on(&M::f_cancel), kit::KeyRole::first_and_back},
               {"go_restart_p", "Restart", {0, 0.08f * hei}, on(&M::f_restart)},
               {"go_level", "Select Level", {0, -0.08f * hei}, on(&M::f_select_level)},
               {"go_home", "Go Home", {0, -0.24f * hei}, on(&M::f_go_home)}}));
    return out;
}

void GamePlay_manager_bomb_new::build_boards(GameObject* parent) {
    const kit::BoardStyle style = board_style();
    for (const auto& [field, shape] : boards()) {
        // A board that can't be built ends the whole method, so the boards after it and the device
        // buttons are left out as well.
        GameObject* built = kit::build_board(engine(), parent, style, shape).panel;
        if (built == nullptr)
            return;
        *field = built;
    }
    // Getting here means that each board in the list was built, the settings board among them, so
    // `setting` can be dereferenced below.
    const DeviceRows rows = device_rows();
    kit::add_volume_button(engine(), *setting.get(), style, rows.volume_at, rows.size, rows.font);
    kit::add_touch_controls_button(engine(), *setting.get(), style, rows.touch_at, rows.size, rows.font);
    if (GameObject* board = setting.get())
        kit::add_help(engine(), *board, "go_setting", kControls);
}

void GamePlay_manager_bomb_new::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_round_state(out);
    // Writes the text as shown, such as "score 300", not the number. If the object or its label is
    // gone, no entry is written here.
    if (const GameObject* g = score_txt.get()) {
        if (const TextLabel* t = g->label_in_self_or_children())
            out["score_txt"] = t->text;
    }
    KB_STATE_FIELDS(out, wid, hei, x_root, h_joy_ini, session::name_or_null(go_joystick),
                    session::name_or_null(go_putBomb));
}

}  // namespace kb::bomber
