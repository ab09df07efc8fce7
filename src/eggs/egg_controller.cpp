/*
 * Holds the round logic common to the egg games: losing, the rewarded revive, the settings board
 * and leaving the scene. The state travels in isLive: -1 is a loss with the reward offer still
 * possible, 0 is game over, 2 is a fresh revive and 1 is normal play. Button handlers change flags
 * and boards, and update_play_state turns them into the next state on a later call.
 */
#include "eggs/egg_controller.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_support.h"
#include "eggs/egg_symbols.h"
#include "kit/pause_board.h"
#include "kit/reward_offer.h"
#include "kit/sound_switch.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::eggs {

void EggController::awake_common() {
    // Time scale belongs to the engine, so a round that starts after a frozen one must set it
    // back.
    engine().time().time_scale = 1.0f;
    show(gameOver, false);
    show(blackGround, false);
    allSprite = "sound_icon";
    image_change_Sprite = "change_texture";
    ballsSprites = "eggs_resource";
    apply_egg_symbols(engine());
    kit::apply_sound(engine(), sound_Btn, allSprite,
                     session::pref_int(engine(), session::keys::kSoundOff) == 0);
}

void EggController::set_common_labels() {
    session::DontDestroy_manager* s = session::session_of(engine(), class_name());
    if (s == nullptr)
        return;
    set_text(btnsetting_Resume, s->txtResume);
    set_text(btnsetting_Newbgame, s->txtNewGame);
    set_text(btnNewgame, s->txtNewGame);
    set_text(btnsetting_MainMenu, s->txtMainMenu);
    set_text(btnMainMenu, s->txtMainMenu);
    set_text(btnCancel, s->txtCancel);
    set_text(btnWatchVideo, s->txtWatchVideo);
    set_text(lblWatchVideo, s->lblWatchVideo);
}

void EggController::update_play_state() {
    session::DontDestroy_manager* s = session::session_of(engine(), class_name());
    // The payout is taken before the test for 0, so a reward that arrives while the game-over
    // board is up can still revive the round.
    if (s != nullptr && kit::RewardOffer::take_payout(s->reward_desk()))
        Reward_Help_watch_full();
    if (isLive == 0)
        return;
    if (s != nullptr)
        s->run_inter_status = false;
    if (isLive == 2) {
        isLive = 1;
    } else if (isLive == -1) {
        // The offer is made once a round.
        const bool ready = s != nullptr && s->is_Reward_already;
        // While an offer stands, isLive stays at -1. It becomes 0 when no offer can be made or a
        // reward was accepted earlier, so a second loss ends the round directly.
        if (Da_chay_reward_chua || !reward_offer().offer(ready))
            isLive = 0;
    }
}

void EggController::guard_pause_button() {
    if (pause_button == nullptr || pause_button->button() == nullptr)
        return;
    // Blocks pausing while either end board is showing and allows it again once both are hidden.
    bool covered = (gameOver != nullptr && gameOver->active_self()) ||
                   (rewardHelp_board != nullptr && rewardHelp_board->active_self());
    pause_button->button()->interactable = !covered;
}

void EggController::leave_round(const std::string& scene) {
    isLive = 1;
    // Game over leaves the time scale at 0, which would otherwise carry over into the next scene.
    engine().time().time_scale = 1.0f;
    if (session::DontDestroy_manager* s = session::session_of(engine(), class_name()))
        s->finish_banner = true;
    engine().load_scene(scene);
}

void EggController::GoMainMenu() {
    leave_round(session::screens::kMainMenu);
}

void EggController::Setting() {
    open_setting(true);
}

void EggController::open_setting(bool stop_time) {
    if (stop_time) {
        kit::open_pause(engine(), setting);
        // Remembered only for the variant that stops time, so holds_time_stopped can tell it from
        // a board that is merely shown.
        setting_holds_time_ = true;
    } else {
        show(setting, true);
    }
}

void EggController::close_setting() {
    show(setting, false);
    setting_holds_time_ = false;
}

bool EggController::holds_time_stopped() const {
    // The flag alone is not enough: if the board was hidden without close_setting, it no longer
    // counts as holding time.
    return setting_holds_time_ && setting != nullptr && setting->active_self();
}

void EggController::Mute_isON() {
    // The stored switch means "off", hence the negation to get the "on" state.
    kit::apply_sound(engine(), sound_Btn, allSprite,
                     !session::flip_pref_switch(engine(), session::keys::kSoundOff));
}

void EggController::Symbols_toggle() {
    set_text(btnsetting_Symbols, egg_symbols_label(toggle_egg_symbols(engine())));
}

void EggController::ask_game_over_interstitial() {
    // Skips the request in the very frame the reward was accepted; a call in a later frame goes
    // through.
    if (Da_chay_reward_chua && reward_asked_frame_ == engine().time().frame_count)
        return;
    if (session::DontDestroy_manager* s = session::session_of(engine(), class_name()))
        s->run_inter_status = true;
}

void EggController::Reward_Help() {
    // With this set, the next update_play_state turns -1 into 0, so the round counts as over until
    // the payout arrives.
    Da_chay_reward_chua = true;
    reward_asked_frame_ = engine().time().frame_count;
    if (session::DontDestroy_manager* s = session::session_of(engine(), class_name()))
        reward_offer().accept(s->reward_desk());
    else
        reward_offer().close();
}

void EggController::Reward_Help_NO() {
    isLive = 0;
    reward_offer().close();
}

kit::RewardOffer EggController::reward_offer() const {
    // Built anew on each call from the current board pointers, so boards assigned later are picked
    // up.
    return {rewardHelp_board, blackGround};
}

void EggController::write_common_state(nlohmann::json& out) const {
    auto shown = [](const GameObject* o) { return o != nullptr && o->active_in_hierarchy(); };
    KB_STATE_FIELDS(out, isLive, shown(gameOver), shown(rewardHelp_board), shown(blackGround),
                    shown(setting));
    out["sound_Btn"] =
        sound_Btn != nullptr && sound_Btn->sprite() != nullptr ? sound_Btn->sprite()->index : 0;
    KB_STATE_FIELDS(out, allSprite, image_change_Sprite, ballsSprites, Da_chay_reward_chua);
}

}  // namespace kb::eggs
