#include "tank/tank_round.h"

#include <cmath>

#include "kit/board.h"
#include "kit/canvas_templates.h"
#include "kit/device_rows.h"
#include "kit/help_board.h"
#include "kit/reward_offer.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "session/stored_keys.h"
#include "tank/tank_field.h"

namespace kb::tank {

namespace {

/// What the tank's controls board says.
constexpr const char* kControls =
    "Arrows or W A S D, the arrow pad, or the gamepad's d-pad or stick: drive\n"
    "Space or Z, the fire button, or gamepad A: fire\n\n"
    "Destroy every tank of the enemy waves.\n"
    "The round is lost when your eagle is hit or your last life is gone.";

/// The tank's boards: panels, labels and buttons from the tank's canvas templates.
kit::BoardStyle board_style() {
    return kit::template_style(kit::kTextTemplate, "Prefabs/btn_no_bg", "Prefabs/btn");
}

}  // namespace

void TankRound::build_pause_board(Engine& e, GameObject* canvas, float H, float W, const Buttons& on) {
    const float pause_y = -0.22f * H;
    // The board keeps its size and place, W x 2H reaching above the screen, as a dimming backdrop over the
    // field; its frame is a child that fits inside the screen round the title and the buttons, drawn under
    // them. The title is a label in the board's own rect (the board's own text would lie under the frame).
    kit::BuiltBoard built = kit::build_board(
        e, canvas, board_style(),
        {.name = "pause_board",
         .position = {0.0f, 0.2f * H},
         .size = {W, 2.0f * H},
         .labels =
             {{"pause_title", "PAUSE", {0.0f, 0.0f}, {W, 2.0f * H}, static_cast<int>(std::floor(0.1f * H))}},
         .button_size = {0.2f * H, 0.1f * H},
         .button_font = static_cast<int>(std::floor(0.03f * H)),
         .buttons =
             {{"go_conti_play", "Continue", {0.3f * H, pause_y}, on.resume, kit::KeyRole::first_and_back},
              {"go_replay", "Replay", {0.0f, pause_y}, on.replay},
              {"go_select_level", "Other levels", {-0.3f * H, pause_y}, on.levels},
              {"go_home", "Go Home", {0.0f, -0.35f * H}, on.home}},
         .framed = false});
    pause_board = built.panel;
    if (GameObject* panel = pause_board.get()) {
        panel->add_sprite(kit::ui_art::kSheet, kit::ui_art::dim);
        GameObject& frame =
            kit::make_rect(e, "pause_frame", panel, {0.0f, -0.25f * H}, {1.0f * H, 0.74f * H});
        frame.ui()->layer = -1;  // under the title and the buttons
        kit::frame_board(frame);
    }
    // The device's own settings in a row under the game's buttons.
    if (GameObject* panel = pause_board.get()) {
        const Vec2 size{0.4f * H, 0.09f * H};
        const int font = static_cast<int>(std::floor(0.03f * H));
        kit::add_volume_button(e, *panel, board_style(), {-0.22f * H, -0.5f * H}, size, font);
        kit::add_touch_controls_button(e, *panel, board_style(), {0.22f * H, -0.5f * H}, size, font);
    }
    if (GameObject* board = pause_board.get())
        kit::add_help(e, *board, "go_pause", kControls);
}

void TankRound::build_end_boards(Engine& e, GameObject* canvas, float height, const Buttons& on) {
    const float u = 0.1f * height;
    const int f = static_cast<int>(std::floor(0.4f * u));
    struct Choice {
        const char* name;
        const char* text;
        const std::function<void()>& click;
        kit::KeyRole keys;
    };
    // A hidden board: a label over its upper half and two buttons below, `first` on the right.
    auto board = [&](const char* name, const char* label_name, const char* text, float label_height,
                     int label_font, float button_width, float button_x, Choice first, Choice second) {
        return kit::build_board(
                   e, canvas, board_style(),
                   {.name = name,
                    .size = {9.6f * u, 6.0f * u},
                    .font_size = f,
                    .labels = {{label_name,
                                text,
                                {0.0f, 0.5f * label_height},
                                {9.6f * u, label_height},
                                label_font}},
                    .button_size = {button_width, u},
                    .button_font = f,
                    .buttons = {{first.name, first.text, {button_x, -u}, first.click, first.keys},
                                {second.name, second.text, {-button_x, -u}, second.click, second.keys}}})
            .panel;
    };
    go_reward = board("go_reward", "label", "Watch video to get a life?", 2.0f * u, f, 1.6f * u, 1.28f * u,
                      {"OK", "OK", on.reward_ok, kit::KeyRole::first},
                      {"Cancel", "Cancel", on.reward_cancel, kit::KeyRole::back});
    go_game_over = board("go_game_over", "Game Over label", "GAME OVER!", 3.0f * u, 2 * f, 3.2f * u, 2.4f * u,
                         {"replay", "Replay", on.replay, kit::KeyRole::first},
                         {"select level", "Select level", on.levels, kit::KeyRole::none});
    go_game_win = board("go_game_win", "game_win_label", "YOU WIN!", 3.0f * u, 2 * f, 3.2f * u, 2.4f * u,
                        {"win replay", "Next Level", on.next, kit::KeyRole::first},
                        {"select level", "Select level", on.levels, kit::KeyRole::none});
}

bool TankRound::end_board_up() const {
    for (const Ref<GameObject>* board : {&go_reward, &go_game_over, &go_game_win}) {
        if (const GameObject* b = board->get(); b && b->active_self())
            return true;
    }
    return false;
}

bool TankRound::round_over() const {
    return end_board_up() || display_reward || game_over || eagle_is_shooted;
}

void TankRound::win_step(Engine& e, float dt) {
    if (!finish_status)
        return;
    time_win += dt;
    if (time_win > 5.0f) {
        finish_status = false;
        ++level;
        if (pref_int(e, session::keys::kLevel) < level)
            set_pref_int(e, session::keys::kLevel, level);
        kit::show(go_game_win, true);
        e.time().time_scale = 0.0f;
    }
}

void TankRound::offer_step(session::DontDestroy_manager* s) {
    if (!display_reward)
        return;
    display_reward = false;
    if (!kit::RewardOffer{go_reward.get()}.offer(s && s->is_Reward_already))
        game_over = true;
}

void TankRound::game_over_step(Engine& e) {
    if (!game_over)
        return;
    game_over = false;
    kit::show(go_game_over, true);
    e.time().time_scale = 0.0f;
    set_pref_int(e, session::keys::kSoLuongSao, 0);
    set_pref_int(e, session::keys::kSung, 0);
    set_pref_int(e, session::keys::kThuyen, 0);
    set_pref_int(e, session::keys::kLife, 0);
}

void TankRound::reward_accepted(session::DontDestroy_manager* s) {
    const kit::RewardOffer offer{go_reward.get()};
    if (s)
        offer.accept(s->reward_desk());
    else
        offer.close();
}

void TankRound::reward_declined() {
    kit::RewardOffer{go_reward.get()}.close();
    kit::show(go_game_over, true);
}

void TankRound::write_round_state(nlohmann::json& out) const {
    using session::name_or_null;
    KB_STATE_FIELDS(out, level, name_or_null(pause_board), name_or_null(go_reward),
                    name_or_null(go_game_over), name_or_null(go_game_win), finish_status, time_win,
                    display_reward, game_over, eagle_is_shooted);
}

}  // namespace kb::tank
