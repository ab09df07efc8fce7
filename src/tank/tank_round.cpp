/*
 * Takes a round from play to its boards. Layout functions describe each board for a given screen
 * size, and both building and resizing use them, so a resized board matches a newly built one. The
 * steps run on flags: a lost last life raises display_reward, which leads to the offer or to
 * game_over, which leads to the game-over board, while finish_status starts the wait for the win
 * board. Each step clears its flag as it acts, so calling it every frame acts once per event.
 */
#include "tank/tank_round.h"

#include <cmath>
#include <vector>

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

namespace {

/// The pause board over a screen `W` x `H`: W x 2H reaching above the screen, as a dimming backdrop over
/// the field. The title is a label in the board's own rect (the board's own text would lie under the
/// frame).
kit::Board pause_shape(float H, float W, const TankRound::Buttons& on) {
    // All measures follow the screen height, so the buttons keep their proportions on a wide
    // screen. At H = 720 a button is 144 x 72 and the upper three stand 216 apart, leaving gaps of
    // 72.
    const float pause_y = -0.22f * H;
    return {
        .name = "pause_board",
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
        .framed = false};
}

/// The pause board's frame: a child that fits inside the screen round the title and the buttons.
void place_pause_frame(GameObject& frame, float H) {
    // The frame is H wide, 0.5H to each side. The widest row inside it, the device buttons,
    // reaches 0.22H + 0.2H = 0.42H, so check this rectangle when moving or widening a row.
    kit::set_rect(frame, {0.0f, -0.25f * H}, {1.0f * H, 0.74f * H});
    kit::frame_board(frame);
}

/// The device's own settings in a row under the pause board's buttons, on a screen `H` high.
struct DeviceRows {
    Vec2 volume_at, touch_at, size;
    int font;
};
// Two buttons 0.4H wide, centred 0.22H to either side, leave a gap of 0.04H between them. Building
// and resizing both take their numbers from here.
DeviceRows device_rows(float H) {
    return {{-0.22f * H, -0.5f * H},
            {0.22f * H, -0.5f * H},
            {0.4f * H, 0.09f * H},
            static_cast<int>(std::floor(0.03f * H))};
}

/// The reward, game-over and win boards for a screen `height` pixels high, in that order.
std::vector<kit::Board> end_shapes(float height, const TankRound::Buttons& on) {
    // u, a tenth of the height, is the unit for the end boards. At 720 pixels u is 72, a board is
    // 691.2 x 432 and the font is floor(28.8) = 28.
    const float u = 0.1f * height;
    const int f = static_cast<int>(std::floor(0.4f * u));
    // Holds only a reference to the click function inside `on`, so a Choice is for use within this
    // call and must not be kept.
    struct Choice {
        const char* name;
        const char* text;
        const std::function<void()>& click;
        kit::KeyRole keys;
    };
    // A hidden board: a label over its upper half and two buttons below, `first` on the right.
    auto board = [&](const char* name, const char* label_name, const char* text, float label_height,
                     int label_font, float button_width, float button_x, Choice first, Choice second) {
        // The label's centre lies at half its own height, so its lower edge falls on the board's
        // middle whatever the height. The buttons sit at -u and are u high, from -0.5u down to
        // -1.5u, clear of the label.
        return kit::Board{
            .name = name,
            .size = {9.6f * u, 6.0f * u},
            .font_size = f,
            .labels = {{label_name, text, {0.0f, 0.5f * label_height}, {9.6f * u, label_height}, label_font}},
            .button_size = {button_width, u},
            .button_font = f,
            .buttons = {{first.name, first.text, {button_x, -u}, first.click, first.keys},
                        {second.name, second.text, {-button_x, -u}, second.click, second.keys}}};
    };
    // The order reward, game over, win is relied on by the `fields` arrays in build_end_boards and
    // place_boards, which pair boards and members by index. Change all three together.
    return {board("go_reward", "label", "Watch video to get a life?", 2.0f * u, f, 1.6f * u, 1.28f * u,
                  {"OK", "OK", on.reward_ok, kit::KeyRole::first},
                  {"Cancel", "Cancel", on.reward_cancel, kit::KeyRole::back}),
            board("go_game_over", "Game Over label", "GAME OVER!", 3.0f * u, 2 * f, 3.2f * u, 2.4f * u,
                  {"replay", "Replay", on.replay, kit::KeyRole::first},
                  {"select level", "Select level", on.levels, kit::KeyRole::none}),
            board("go_game_win", "game_win_label", "YOU WIN!", 3.0f * u, 2 * f, 3.2f * u, 2.4f * u,
                  {"win replay", "Next Level", on.next, kit::KeyRole::first},
                  {"select level", "Select level", on.levels, kit::KeyRole::none})};
}

}  // namespace

void TankRound::build_pause_board(Engine& e, GameObject* canvas, float H, float W, const Buttons& on) {
    // Every later use of pause_board goes through the reference and checks for null, so a board
    // that could not be built is simply left out.
    pause_board = kit::build_board(e, canvas, board_style(), pause_shape(H, W, on)).panel;
    GameObject* panel = pause_board.get();
    if (panel == nullptr)
        return;
    panel->add_sprite(kit::ui_art::kSheet, kit::ui_art::dim);
    // Made with an empty rectangle, as place_pause_frame sets the real one here and again on a
    // resize. The name is what place_boards finds it by.
    GameObject& frame = kit::make_rect(e, "pause_frame", panel, {}, {});
    frame.ui()->layer = -1;  // under the title and the buttons
    place_pause_frame(frame, H);
    const DeviceRows rows = device_rows(H);
    kit::add_volume_button(e, *panel, board_style(), rows.volume_at, rows.size, rows.font);
    kit::add_touch_controls_button(e, *panel, board_style(), rows.touch_at, rows.size, rows.font);
    kit::add_help(e, *panel, "go_pause", kControls);
}

void TankRound::build_end_boards(Engine& e, GameObject* canvas, float height, const Buttons& on) {
    const std::vector<kit::Board> shapes = end_shapes(height, on);
    // Pointers to the members let the loop store each panel in its own field; the order is that of
    // end_shapes.
    Ref<GameObject>* fields[] = {&go_reward, &go_game_over, &go_game_win};
    for (std::size_t i = 0; i < shapes.size(); ++i)
        *fields[i] = kit::build_board(e, canvas, board_style(), shapes[i]).panel;
}

void TankRound::place_boards(Engine& e, float H, float W) {
    if (GameObject* panel = pause_board.get()) {
        // The empty Buttons leaves the click functions unset: only the layout is wanted from the
        // shape here.
        kit::place_board(*panel, pause_shape(H, W, {}));
        if (GameObject* frame = panel->find_child("pause_frame"))
            place_pause_frame(*frame, H);
        const DeviceRows rows = device_rows(H);
        kit::place_device_button(*panel, kit::kVolumeButton, rows.volume_at, rows.size, rows.font);
        kit::place_device_button(*panel, kit::kTouchControlsButton, rows.touch_at, rows.size, rows.font);
        // The help board is looked up under the panel's parent, beside the pause board and not
        // inside it. A panel without a parent has none to place.
        if (GameObject* help = panel->parent() ? panel->parent()->find_child("help_board") : nullptr)
            kit::place_help(e, *panel, *help);
    }
    const std::vector<kit::Board> shapes = end_shapes(H, {});
    const Ref<GameObject>* fields[] = {&go_reward, &go_game_over, &go_game_win};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (GameObject* board = fields[i]->get())
            kit::place_board(*board, shapes[i]);
    }
}

// A board that was never built or no longer exists counts as not up.
bool TankRound::end_board_up() const {
    for (const Ref<GameObject>* board : {&go_reward, &go_game_over, &go_game_win}) {
        if (const GameObject* b = board->get(); b && b->active_self())
            return true;
    }
    return false;
}

// The flags cover the frames between a loss and its board: display_reward and game_over are each
// cleared only when the next stage takes over. Testing the boards alone would let play resume in
// that gap.
bool TankRound::round_over() const {
    return end_board_up() || display_reward || game_over || eagle_is_shooted;
}

void TankRound::win_step(Engine& e, float dt) {
    if (!finish_status)
        return;
    time_win += dt;
    // The test is strict: with steps of 0.5 s the sum 5.0 does not pass and the board comes at
    // 5.5. Clearing finish_status first keeps the level from rising again on the next frame.
    if (time_win > 5.0f) {
        finish_status = false;
        ++level;
        // The stored level only goes up. Winning level 3 with 8 stored moves this round on to 4
        // and leaves the 8.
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
    // Without a session there is no advert to offer. An offer that is refused raises game_over,
    // which game_over_step then turns into the board.
    if (!kit::RewardOffer{go_reward.get()}.offer(s && s->is_Reward_already))
        game_over = true;
}

void TankRound::game_over_step(Engine& e) {
    if (!game_over)
        return;
    game_over = false;
    kit::show(go_game_over, true);
    e.time().time_scale = 0.0f;
    // Only what the player carries is cleared; the stored level stays, so progress outlasts a lost
    // round.
    set_pref_int(e, session::keys::kSoLuongSao, 0);
    set_pref_int(e, session::keys::kSung, 0);
    set_pref_int(e, session::keys::kThuyen, 0);
    set_pref_int(e, session::keys::kLife, 0);
}

// With a session the offer goes to its reward desk; without one nobody could grant the life, so
// the offer just closes.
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
    // The boards are written as names or null instead of as objects. The list is explicit, so a
    // new field appears in the dump only once it is added here.
    KB_STATE_FIELDS(out, level, name_or_null(pause_board), name_or_null(go_reward),
                    name_or_null(go_game_over), name_or_null(go_game_win), finish_status, time_win,
                    display_reward, game_over, eagle_is_shooted);
}

}  // namespace kb::tank
