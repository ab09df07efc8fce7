/*
 * Runs a maze game from its scene's start to the load of the next one. Start places camera and
 * controls, then sets buttons, boards and labels for the mode; update moves the clock, lives, win
 * and loss steps on once start_game is set. If the remote switch has set check_full_mode, the end
 * of a round can raise menu_jump_, and from the next frame only the wait for the main menu runs.
 * Button handlers change fields that other classes read through the instance: enemies follow
 * man_woman, and gen_stone_new reports hide_border to the bombs.
 */
#include "maze/gameplay_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomb_explotion.h"
#include "bomber/tile_names.h"
#include "kit/pause_board.h"
#include "kit/relayout.h"
#include "maze/gen_stone_new.h"
#include "maze/maze_art.h"
#include "maze/player_action.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/main_menu_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "session/stored_keys.h"

namespace kb::maze {

namespace {

session::DontDestroy_manager* session_of(Engine& engine) {
    return session::session_of(engine, "GamePlay_manager");
}

}  // namespace

void GamePlay_manager::awake() {
    round_created(engine());
    _MakeInstance();
}

// The callback only raises a flag, which is looked at when a round is won or lost, so an answer
// that arrives during play does not interrupt it.
void GamePlay_manager::start_switch_check() {
    start_sequence(session::MainMenu_manager::fetch_remote_switch(engine(), token(),
                                                                  [this] { check_full_mode = true; }));
}

void GamePlay_manager::fit_camera() {
    field_camera_.fit(engine());
}

void GamePlay_manager::zoom_big() {
    // The pad changes size before the fit, because the fit works with the room the controls leave.
    grow_pad(engine());
    fit_camera();
}

void GamePlay_manager::zoom_small() {
    shrink_pad(engine());
    fit_camera();
}

void GamePlay_manager::start() {
    mainCamera = &engine().camera();
    // The half height is set first because place_controls takes it as an argument.
    mainCamera->half_height = camera_size(static_cast<float>(engine().screen().width),
                                          static_cast<float>(engine().screen().height));
    field_camera_.keep_rule(*mainCamera);
    place_controls(engine(), mainCamera->half_height);

    session::DontDestroy_manager* session = session_of(engine());
    const int full_mode = session ? session->full_mode : 0;
    if (full_mode == 0)
        start_switch_check();
    // Until this line runs is_new_mode is still false; code that may run earlier has to read mode
    // instead, as gen_stone_new does.
    is_new_mode = mode == MazeMode::fresh;
    // Any value but 1, a missing session included, takes away both buttons and marks the pillars
    // hidden. With 1, only the new mode loses the buttons.
    if (full_mode != 1) {
        show(hide_border_btn, false);
        show(man_woman_btn, false);
        set_text(hide_border_txt, "Show border");
        hide_border = true;  // the generator has hidden the pillars
        start_switch_check();
    } else if (is_new_mode) {
        show(hide_border_btn, false);
        show(man_woman_btn, false);
    }
    time_countdown = true;
    show(gameOver, false);
    show(setting, false);
    show(rewardHelp_board, false);
    show(gameWin, false);
    man_woman = 1;
    set_text(man_woman_txt, std::string(art::skin_label(man_woman)));
    fit_camera();
    // After the screen's own placement (added as it was built): the pad at its size, then the camera.
    kit::Relayout::of(engine()).add(token(), [this](float, float) { field_camera_.refit(engine(), *this); });

    apply_stored_sound(engine());
    apply_stored_power_ups(engine());

    show_score(session ? session->score_int : 0);
    set_text(level_txt, "level " + std::to_string(session ? session->level : 1));
    if (session)
        session->life_left = 3;
    set_text(life_remain_txt, "left 3");
}

void GamePlay_manager::update() {
    // This work also runs while the time scale is 0 (the frame time is then 0).
    shake_step(engine());
    // After a press the counter runs 1, 2, 3 with the flag still up, and the fourth update lowers
    // it, so enemies see it whether they update before or after the manager.
    if (change_sprite) {
        frame_count_change_sprite += 1;
        if (frame_count_change_sprite >= 4) {
            change_sprite = false;
            frame_count_change_sprite = 0;
        }
    }
    if (!start_game)
        return;
    // Once the way to the menu has begun, the clock, lives, win and loss steps no longer run.
    if (menu_jump_) {
        main_menu_step();
        return;
    }
    reward_handoff_step(engine());
    // The result of leave_for_main_menu is not needed: win_step runs either way, and the menu wait
    // begins with the next update.
    if (pass_level) {
        leave_for_main_menu();
        win_step(engine());
    }
    // Clock and lives go before the time_out test, so a loss they raise is handled in the same
    // frame.
    clock_step(engine());
    lives_step(engine());
    if (time_out) {
        leave_for_main_menu();
        game_over_step();
    }
}

// Refuses without the switch's flag, or while Da_chay_reward_chua or the session's
// Reward_co_show_khong is set; with no session the last test is skipped. It loads nothing itself,
// as main_menu_step does that.
bool GamePlay_manager::leave_for_main_menu() {
    if (!check_full_mode || Da_chay_reward_chua)
        return false;
    if (const session::DontDestroy_manager* session = session::DontDestroy_manager::instances.get();
        session && session->Reward_co_show_khong)
        return false;
    menu_jump_ = true;
    return true;
}

void GamePlay_manager::main_menu_step() {
    Engine& e = engine();
    // The board froze the game's clock; its time to be read is counted in real time.
    menu_wait_ += e.time().unscaled_delta_time;
    // A touch or click cuts the wait short; the board's keys press its framed button, as on every board.
    const bool pressed = e.input().primary().pressed;
    // The wait must exceed 2 seconds: with frames of 0.5 s the fourth reaches exactly 2.0 and the
    // fifth loads. A load already pending, such as one from a board's button, is left alone.
    if ((menu_wait_ > kEndBoardSeconds || pressed) && !e.scene_load_pending())
        e.load_scene(session::screens::kMainMenu);
}

bool GamePlay_manager::takes_input() const {
    // A board that is not set counts as down.
    auto up = [](const Ref<GameObject>& board) { return board && board->active_in_hierarchy(); };
    if (up(gameOver) || up(gameWin) || up(setting) || up(rewardHelp_board))
        return false;
    // A round lost by time ends input, although the game goes on under the board.
    if (time_up)
        return false;
    // Only a scale of exactly 0 blocks input; slowed time does not.
    return engine().time().time_scale != 0.0f;
}

// Buttons -------------------------------------------------------------------------------------------------

void GamePlay_manager::reload_mode() {
    if (session::DontDestroy_manager* session = session_of(engine()))
        session->run_inter_status = true;
    // Classic and conti share the kTank screen; only the new mode has its own here.
    engine().load_scene(is_new_mode ? session::screens::kMazeNew : session::screens::kTank);
}

void GamePlay_manager::_Restart() {
    reload_mode();
}

void GamePlay_manager::_newGame() {
    reload_mode();
}

void GamePlay_manager::_GoMainMenu() {
    engine().load_scene(session::screens::kMainMenu);
}

void GamePlay_manager::_GoBando() {
    engine().load_scene(session::screens::kLevelSelectAlias);
}

void GamePlay_manager::_Setting() {
    if (!show_setting_status)
        return;
    kit::open_pause(engine(), setting.get());
}

void GamePlay_manager::_Resume() {
    kit::close_pause(engine(), setting.get());
}

void GamePlay_manager::_Mute_isON() {
    toggle_sound(engine());
}

void GamePlay_manager::_Reward_Help() {
    accept_reward(engine());
}

void GamePlay_manager::_Reward_Help_NO() {
    decline_reward();
    if (session::DontDestroy_manager* session = session_of(engine()))
        session->run_inter_status = true;
}

// Gives the round back with one life. Both the time scale and the board have to be reset, since
// takes_input refuses while either still holds the game.
void GamePlay_manager::_Reward_Help_watch_full() {
    engine().time().time_scale = 1.0f;
    show(rewardHelp_board, false);
    if (session::DontDestroy_manager* session = session_of(engine()))
        session->life_left = 1;
    time_countdown = true;
}

void GamePlay_manager::_player_SetDefault() {
    reset_power_ups(engine());
}

void GamePlay_manager::_Change_sprite() {
    // The skins cycle 1, 2, 0 and back to 1.
    man_woman = (man_woman + 1) % 3;
    if (player_action* player = player_action::instances.get())
        player->take_skin(man_woman);
    change_sprite = true;
    // Restarting the count gives a second press its full run of frames, even while the first is
    // still being shown.
    frame_count_change_sprite = 0;
    set_text(man_woman_txt, std::string(art::skin_label(man_woman)));
}

void GamePlay_manager::_Hide_show_border() {
    gen_stone_new* gen = gen_stone_new::instances.get();
    // With no generator or field nothing changes, and the flag and label keep their values.
    if (gen == nullptr || !gen->tileBank)
        return;
    const bomber::TileBank& bank = *gen->tileBank;
    // The bounds are inclusive: rows and cols are the indexes of the last ring row and column, not
    // counts.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            const bool ring = r == 0 || r == rows || c == 0 || c == cols;
            // Pillars stand where both indexes are even inside the ring: column 4, row 6 is one,
            // column 3, row 4 is not.
            const bool pillar = !ring && r % 2 == 0 && c % 2 == 0;
            GameObject* t = bomber::tile_at(bank, c, r);
            if (t == nullptr || (!ring && !pillar) || t->name() != bomber::tile::stone)
                continue;
            // The flag still holds the state before the press, so true means show now. Showing
            // gives ring and pillars the stone picture; hiding touches pillars only, so the ring
            // stays visible.
            if (hide_border) {
                t->set_active(true);
                t->add_sprite(gen->block_stone, art::stone_picture);
            } else if (pillar && !bomber::bomb_explotion::live_at(engine(), bomber::grid::index(c, r))) {
                // A pillar under a live bomb stays its bomb's cell; the bomb hides it when it explodes.
                t->set_active(false);
                t->add_sprite(gen->block_stone, art::trail_wall_picture);
            }
        }
    }
    // Flipped only after the loop, which needs the old value throughout. Bombs see the new value
    // through pillars_hidden.
    hide_border = !hide_border;
    set_text(hide_border_txt, hide_border ? "Show border" : "Hide border");
}

void GamePlay_manager::player_team_click() {
    player_team_status = true;
    // The header is looked up by object name at the press, so this string has to match the name in
    // the scene.
    header_team = engine().find_any("teamate");
    show(header_team, false);
    show(player_team, true);
}

void GamePlay_manager::show_lives(int lives) {
    set_text(life_remain_txt, "Left " + std::to_string(lives));
}

void GamePlay_manager::show_score(int value) {
    set_text(score, std::to_string(value));
}

namespace {

// Gives JSON null when the object or its label is absent, which keeps that case apart from an
// empty text.
nlohmann::json label_text(const Ref<GameObject>& o) {
    if (GameObject* g = o.get()) {
        if (const TextLabel* t = g->label_in_self_or_children())
            return t->text;
    }
    return nullptr;
}

nlohmann::json shown_flag(const Ref<GameObject>& o) {
    if (const GameObject* g = o.get())
        return g->active_self();
    return nullptr;
}

const char* mode_name(MazeMode mode) {
    return mode == MazeMode::fresh ? "new" : mode == MazeMode::conti ? "conti" : "classic";
}

}  // namespace

void GamePlay_manager::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_round_state(out);
    KB_STATE_FIELDS(out, mode_name(mode), label_text(score), is_new_mode, check_full_mode, man_woman,
                    change_sprite, frame_count_change_sprite, shown_flag(man_woman_btn),
                    label_text(man_woman_txt), hide_border, shown_flag(hide_border_btn),
                    label_text(hide_border_txt), player_team_status, shown_flag(player_team),
                    session::name_or_null(header_team), wid, hei, x_root);
}

}  // namespace kb::maze
