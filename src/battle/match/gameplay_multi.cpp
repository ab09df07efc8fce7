/*
 * Runs the screen side of a battle round: the top bar, the boards, the clock and the end of the
 * match. The start step builds the controls from the same descriptions that a resize later uses to
 * place them again. After that update polls shared fields such as `gen_finish`, `no_player_1` and
 * the two result strings, and turns each into a board, a text or a scene change. A result is
 * accepted once, guarded by `game_finish`, and leaves an advert owed that is shown when the player
 * leaves through `leave_for`.
 */
#include "battle/match/gameplay_multi.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "battle/lobby/battle_widgets.h"
#include "kit/device_rows.h"
#include "kit/help_board.h"
#include "kit/pad_size.h"
#include "kit/relayout.h"
#include "kit/sound_switch.h"
#include "kit/top_bar.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::battle {

namespace {

constexpr const char* kSoundIcons = "sound_icon";  // 0 sound on, 1 off, 2 zoom in, 3 zoom out, 4 pause

}  // namespace

void GamePlay_multi::awake() {
    _MakeInstance();
    round_created(engine());
}

void GamePlay_multi::start() {
    Engine& e = engine();
    const float W = static_cast<float>(e.screen().width);
    const float H = static_cast<float>(e.screen().height);

    // 1. No advert asked for yet; the start values of the bomb limits.
    if (session::DontDestroy_manager* session = session::session_of(e, "GamePlay_multi"))
        session->show_inter_status = false;
    player_1_bom_max = player_2_bom_max = 2;
    player_1_bom_dai = player_2_bom_dai = 1;

    // 2. The camera.
    e.camera().half_height = camera_size(W, H);

    GameObject* parent = e.find_any(kDefaultParent);
    if (!parent)
        e.log().write("GamePlay_multi: the scene has no object \"Default_Parent\"");

    // 3. Top bar; 4. the bomb button and the pad at its stored size; 6. zoom buttons; 9. pause button.
    const std::vector<kit::TopBarItem> bar = top_bar(W, H);
    // The bar is built in three slices, items 0 to 2, 3 to 4 and 5, with other elements made in
    // between. The slices go by position, so the order of the list in `top_bar` must not change
    // without them.
    kit::build_top_bar(e, parent, {bar.begin(), bar.begin() + 3});
    // The stored value is a switch for sound off, so 0 means the icon for sound on.
    kit::show_sound_icon(speaker.get(), kSoundIcons, session::pref_int(e, session::keys::kSoundOff) == 0);
    // Uses the camera's half height, which therefore has to be set first.
    place_controls(e, e.camera().half_height);
    kit::build_top_bar(e, parent, {bar.begin() + 3, bar.begin() + 5});

    // 7. End board, hidden; 8. waiting board, shown.
    Boards shapes = boards(W, H);
    go_finish = build_board(e, parent, shapes.finish).panel;
    if (GameObject* board = go_finish.get()) {
        // Kept so that `show_result` can write the result and hide the level button without
        // searching the board again.
        go_win_loose = board->find_child("go_win_loose");
        go_select_level = board->find_child("go_select_level");
    }
    BattleBoard loading = build_board(e, parent, shapes.loading);
    go_loading = loading.panel;
    loading_text_ = loading.text;

    kit::build_top_bar(e, parent, {bar.begin() + 5, bar.end()});

    // 10. Pause board, hidden, with the device's own settings on either side of its middle row.
    go_pause_board = build_board(e, parent, shapes.pause).panel;
    if (GameObject* board = go_pause_board.get()) {
        kit::add_volume_button(e, *board, board_style(), shapes.volume_at, shapes.device_size, shapes.font);
        kit::add_touch_controls_button(e, *board, board_style(), shapes.touch_at, shapes.device_size,
                                       shapes.font);
    }

    // The field shows whole in the room the controls leave.
    field_camera_.keep_rule(e.camera());
    // Fitting comes after the pad and buttons are placed, because the field gets the room they
    // leave.
    field_camera_.fit(e);
    if (GameObject* board = go_pause_board.get())
        kit::add_help(e, *board, "go_pause",
                      "Arrows or W A S D, the joystick, or the gamepad's d-pad or stick: walk\n"
                      "Space or Z, the bomb button, or gamepad A: put a bomb\n\n"
                      "Catch the other player in a blast; keep out of theirs and the enemies.\n"
                      "Play goes on on both devices while a board is up.");
    kit::Relayout::of(e).add(token(), [this](float w, float h) { relayout_round(w, h); });
}

std::vector<kit::TopBarItem> GamePlay_multi::top_bar(float W, float H) {
    const float s = 0.08f * H;
    const int M = static_cast<int>(std::floor(0.05f * H));
    const int bar_font = static_cast<int>(std::floor(0.4f * s));
    // The top bar's controls, s high along the top edge: buttons s wide, labels 3 s wide.
    const float bar_y = H / 2.0f - s / 2.0f;
    auto item = [&](const char* name, const char* from, Vec2 at, float width, int icon, const char* text,
                    std::function<void()> pressed, Ref<GameObject>* field) {
        // An item without text gets font 0. `field` names the member that is to hold the built
        // object, and is null for controls that no member keeps.
        return kit::TopBarItem{
            name, from, at, {width, s}, icon, text, *text ? bar_font : 0, std::move(pressed), field};
    };
    auto on = [this](void (GamePlay_multi::*action)()) { return kit::click_handler(*this, action); };
    std::vector<kit::TopBarItem> items = {
        item("speaker", resources::kButton, {3.6f * s, bar_y}, s, -1, "", on(&GamePlay_multi::f_sound),
             &speaker),
        item("btn_level", resources::kLabel, {-3.6f * s, bar_y}, 3.0f * s, -1, "Level 1", {}, &btn_level),
        item("btn_time", resources::kLabel, {0.0f, bar_y}, 3.0f * s, -1, "0:00", {}, &btn_time),
        item("go_big", resources::kButton, {s - 0.45f * W, bar_y}, s, 2, "", on(&GamePlay_multi::zoom_big),
             nullptr),
        item("go_small", resources::kButton, {2.4f * s - 0.45f * W, bar_y}, s, 3, "",
             on(&GamePlay_multi::zoom_small), nullptr),
        item("go_pause", resources::kButton, {W / 2.0f - 0.1f * H, H / 2.0f - 0.03f * H}, s, 4, "",
             on(&GamePlay_multi::f_pause), nullptr),
    };
    // The pause button's label (a template's own) is smaller than the bar's.
    items.back().font = static_cast<int>(std::floor(0.6f * static_cast<float>(M)));
    return items;
}

// Start and `relayout_round` both take the boards from here, so a resized board has the
// proportions of a new one. Only sizes and positions depend on W and H; texts, names and handlers
// are the same on each call.
GamePlay_multi::Boards GamePlay_multi::boards(float W, float H) {
    const int M = static_cast<int>(std::floor(0.05f * H));
    const float s = 0.08f * H;
    Boards out;
    // The two buttons are 0.1 H high with centres 0.1 H apart, so Restart sits directly below
    // Select Level without a gap.
    out.finish = kit::Board{.name = "go_finish",
                            .size = {0.6f * W, 0.6f * H},
                            .labels = {{"go_win_loose",
                                        "",
                                        {0.0f, 0.2f * H},
                                        {0.6f * W, 0.2f * H},
                                        static_cast<int>(std::floor(0.1f * H))}},
                            .button_size = {0.3f * H, 0.1f * H},
                            .button_font = M,
                            .buttons = {{"go_select_level",
                                         "Select Level",
                                         {0.0f, 0.0f},
                                         kit::click_handler(*this, &GamePlay_multi::f_select_level)},
                                        {"go_restart",
                                         "Restart",
                                         {0.0f, -0.1f * H},
                                         kit::click_handler(*this, &GamePlay_multi::f_restart),
                                         kit::KeyRole::first}}};
    // As high as the screen but moved down by s, the board ends at H / 2 - s. That is the lower
    // edge of the top bar, which stays uncovered while the player waits.
    out.loading = kit::Board{.name = "go_loading",
                             .position = {0.0f, -s},
                             .size = {W, H},
                             .text = "Waiting Player",
                             .font_size = 2 * M,
                             .shown = true};
    out.pause = kit::Board{
        .name = "go_pause_board",
        .size = {0.6f * W, 0.6f * H},
        .button_size = {0.25f * H, 0.1f * H},
        .button_font = M,
        .buttons = {
            {"go_restart_p",
             "Restart",
             {0.0f, 0.2f * H},
             kit::click_handler(*this, &GamePlay_multi::f_restart)},
            {"go_home", "Go Home", {0.0f, 0.0f}, kit::click_handler(*this, &GamePlay_multi::f_go_home)},
            {"go_cancel",
             "Cancel",
             {0.0f, -0.2f * H},
             kit::click_handler(*this, &GamePlay_multi::f_cancel),
             kit::KeyRole::first_and_back}}};
    // The two device buttons flank "go_home" in the middle row. On a 1600 x 900 screen each
    // reaches from 176 to 448 pixels off the centre, between the end of "go_home" at 112.5 and the
    // board's edge at 480.
    out.volume_at = {-0.195f * W, 0.0f};
    out.touch_at = {0.195f * W, 0.0f};
    out.device_size = {0.17f * W, 0.1f * H};
    out.font = M;
    return out;
}

// Changes places only and builds nothing. Each board is checked on its own, so a missing one does
// not keep the others from being placed; without the parent nothing is done.
void GamePlay_multi::relayout_round(float W, float H) {
    Engine& e = engine();
    GameObject* parent = e.find_any(kDefaultParent);
    if (parent == nullptr)
        return;
    kit::place_top_bar(e, parent, top_bar(W, H));
    const Boards shapes = boards(W, H);
    if (GameObject* board = go_finish.get())
        battle::place_board(*board, shapes.finish);
    if (GameObject* board = go_loading.get())
        battle::place_board(*board, shapes.loading);
    if (GameObject* board = go_pause_board.get()) {
        battle::place_board(*board, shapes.pause);
        kit::place_device_button(*board, kit::kVolumeButton, shapes.volume_at, shapes.device_size,
                                 shapes.font);
        kit::place_device_button(*board, kit::kTouchControlsButton, shapes.touch_at, shapes.device_size,
                                 shapes.font);
        // The help board is looked up by name under the parent and placed only when there is one.
        if (GameObject* help = parent->find_child("help_board"))
            kit::place_help(e, *board, *help);
    }
    // Comes last, when the bar and the boards already have their new places.
    field_camera_.refit(e, *this);
}

void GamePlay_multi::update() {
    Engine& e = engine();
    const float dt = e.time().delta_time;

    // 1. Player 2 gave up waiting for a map.
    if (no_player_1) {
        // The latch lets the board and its text be set once, while the timer below goes on
        // counting each frame.
        if (!gave_up_shown_) {
            gave_up_shown_ = true;
            kit::show(go_loading, true);
            kit::set_text(loading_text_, "No others in this battle.");
        }
        time_no_player += dt;
        // Leaves the message up for a little over two seconds of summed frame time before the
        // lobby opens.
        if (time_no_player > 2.0f)
            e.load_scene(session::screens::kBattleLobby);
    }

    // 2. This device's map was built.
    if (gen_finish) {
        e.time().time_scale = 1.0f;
        // The flag is a one-time signal: cleared here, it lets the time scale and the waiting
        // board be changed again only when it is set anew.
        gen_finish = false;
        kit::show(go_loading, false);
    }

    // 3. A result ends the match; a result set later changes nothing.
    if (!game_finish) {
        if (p1_win_or_loose == "win" || p1_win_or_loose == "loose")
            show_result(p1_win_or_loose, false);
        // Both results are tested inside the same guard, so if both arrive in one frame, this
        // second call has the last word on the text and also hides the level button.
        if (p2_win_or_loose == "win" || p2_win_or_loose == "loose")
            show_result(p2_win_or_loose, true);
    }

    // 4. Screen shake.
    shake_step(e);

    // 5. Match time, waiting included.
    time_play += dt;
    kit::set_text(btn_time, clock_text(time_play));

    // 6. The optional countdown.
    if (time_countdown && time_remain_int >= 0.0f) {
        time_remain_int -= dt;
        kit::set_text(time_txt, "Time " + std::to_string(static_cast<int>(std::floor(time_remain_int))));
    }
}

// Expects "win" or "loose", as update checks before calling; whatever is not "win" would read as a
// loss. Setting `game_finish` closes the guard in update, so the end board is filled in for one
// frame's results only.
void GamePlay_multi::show_result(const std::string& result, bool hide_select_level) {
    kit::show(go_finish, true);
    kit::set_text(go_win_loose, result == "win" ? "YOU WIN" : "YOU LOOSE");
    if (hide_select_level)
        kit::show(go_select_level, false);
    // The advert of a result waits until the player leaves the end board, so the result is seen first.
    advert_owed_ = true;
    game_finish = true;
}

// Drops the fraction and counts negative time as 0. Minutes are not turned into hours: 75.9 gives
// "1:15" and 3675 gives "61:15".
std::string GamePlay_multi::clock_text(float seconds) {
    const int whole = static_cast<int>(std::floor(std::max(seconds, 0.0f)));
    return std::to_string(whole / 60) + ":" + std::to_string(whole % 60);
}

void GamePlay_multi::f_pause() {
    // The board only covers the screen: play goes on underneath.
    kit::show(go_pause_board, true);
}

void GamePlay_multi::f_cancel() {
    kit::show(go_pause_board, false);
}

// The way out for the buttons of both the end board and the pause board. Leaving in the middle of
// a match owes nothing, so the scene just loads.
void GamePlay_multi::leave_for(std::string_view scene) {
    if (advert_owed_) {
        // Cleared before the advert is asked for, so a second press cannot show it twice. Without
        // a session the debt is dropped and the scene still loads.
        advert_owed_ = false;
        if (session::DontDestroy_manager* session = session::session_of(engine(), "GamePlay_multi"))
            session->show_inter_now();
    }
    engine().load_scene(scene);
}

void GamePlay_multi::f_go_home() {
    leave_for(session::screens::kHomeAlias);
}

void GamePlay_multi::f_restart() {
    // Each device goes back to the scene of its own role, so player 2 does not restart as player
    // 1.
    leave_for(is_player_2 ? session::screens::kBattlePlayer2 : session::screens::kBattlePlayer1);
}

void GamePlay_multi::f_select_level() {
    leave_for(session::screens::kBattleLevels);
}

void GamePlay_multi::_Restart() {
    engine().load_scene(session::screens::kTank);
}

// The pad's size decides how much room is left for the field, so the camera is fitted again after
// each change, here and in `zoom_small`.
void GamePlay_multi::zoom_big() {
    grow_pad(engine());
    field_camera_.fit(engine());
}

void GamePlay_multi::zoom_small() {
    shrink_pad(engine());
    field_camera_.fit(engine());
}

void GamePlay_multi::f_sound() {
    const bool off = session::flip_pref_switch(engine(), session::keys::kSoundOff);
    // The preference says whether sound is off, while the icon and the sound want to know whether
    // it is on, hence the negation.
    kit::apply_sound(engine(), speaker.get(), kSoundIcons, !off);
}

void GamePlay_multi::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, start_game, gen_finish, game_finish, is_player_2, no_player_1,
                    time_no_player, p1_win_or_loose, p2_win_or_loose, player_1_bom_max, player_2_bom_max,
                    player_1_bom_dai, player_2_bom_dai, player_1_bomb_count, player_2_bomb_count,
                    chaos_status, time_play, time_remain_int, time_countdown, x_root, h_joy_ini, wid, hei);
    // The shake adds its own values to the same object, after the round's fields.
    shake.write_state(out);
}

}  // namespace kb::battle
