#include "eggs/egg_controller.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_support.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"

namespace kb::eggs {

void EggController::awake_common() {
    engine().time().time_scale = 1.0f;
    set_shown(gameOver, false);
    set_shown(blackGround, false);
    allSprite = "sound_icon";
    image_change_Sprite = "change_texture";
    ballsSprites = "eggs_resource";
    bool muted = pref_int(engine(), "sound_off") != 0;
    if (sound_Btn != nullptr && sound_Btn->sprite() != nullptr) {
        sound_Btn->sprite()->sheet = allSprite;
        sound_Btn->sprite()->index = muted ? 1 : 0;
    }
    engine().audio().set_paused(muted);
}

void EggController::set_common_labels() {
    session::DontDestroy_manager* s = session_object();
    if (s == nullptr)
        return;
    set_label(btnsetting_Resume, s->txtResume);
    set_label(btnsetting_Newbgame, s->txtNewGame);
    set_label(btnNewgame, s->txtNewGame);
    set_label(btnsetting_MainMenu, s->txtMainMenu);
    set_label(btnMainMenu, s->txtMainMenu);
    set_label(btnCancel, s->txtCancel);
    set_label(btnWatchVideo, s->txtWatchVideo);
    set_label(lblWatchVideo, s->lblWatchVideo);
}

void EggController::update_play_state() {
    session::DontDestroy_manager* s = session_object();
    if (s != nullptr && s->finish_reward_viewed) {
        s->finish_reward_viewed = false;
        Reward_Help_watch_full();
    }
    if (isLive == 0)
        return;
    if (s != nullptr)
        s->run_inter_status = false;
    if (isLive == 2) {
        isLive = 1;
    } else if (isLive == -1) {
        bool ready = s != nullptr && s->is_Reward_already;
        if (!ready || Da_chay_reward_chua) {
            isLive = 0;
        } else {
            set_shown(rewardHelp_board, true);
            set_shown(blackGround, true);
        }
    }
}

void EggController::guard_pause_button() {
    if (pause_button == nullptr || pause_button->button() == nullptr)
        return;
    bool covered = (gameOver != nullptr && gameOver->active_self()) ||
                   (rewardHelp_board != nullptr && rewardHelp_board->active_self());
    pause_button->button()->interactable = !covered;
}

void EggController::leave_round(const std::string& scene) {
    isLive = 1;
    engine().time().time_scale = 1.0f;
    if (session::DontDestroy_manager* s = session_object())
        s->finish_banner = true;
    engine().load_scene(scene);
}

void EggController::GoMainMenu() {
    leave_round("MainMenu");
}

void EggController::Setting() {
    open_setting(true);
}

void EggController::open_setting(bool stop_time) {
    set_shown(setting, true);
    if (stop_time) {
        engine().time().time_scale = 0.0f;
        setting_holds_time_ = true;
    }
}

void EggController::close_setting() {
    set_shown(setting, false);
    setting_holds_time_ = false;
}

bool EggController::holds_time_stopped() const {
    return setting_holds_time_ && setting != nullptr && setting->active_self();
}

void EggController::Mute_isON() {
    const bool off = session::flip_pref_switch(engine(), "sound_off");
    engine().audio().set_paused(off);
    if (sound_Btn != nullptr && sound_Btn->sprite() != nullptr) {
        sound_Btn->sprite()->sheet = allSprite;
        sound_Btn->sprite()->index = off ? 1 : 0;
    }
}

void EggController::ask_game_over_interstitial() {
    if (Da_chay_reward_chua && reward_asked_frame_ == engine().time().frame_count)
        return;
    if (session::DontDestroy_manager* s = session_object())
        s->run_inter_status = true;
}

void EggController::Reward_Help() {
    Da_chay_reward_chua = true;
    reward_asked_frame_ = engine().time().frame_count;
    set_shown(rewardHelp_board, false);
    set_shown(blackGround, false);
    if (session::DontDestroy_manager* s = session_object())
        s->Reward_co_show_khong = true;
}

void EggController::Reward_Help_NO() {
    isLive = 0;
    set_shown(rewardHelp_board, false);
    set_shown(blackGround, false);
}

void EggController::write_common_state(nlohmann::json& out) const {
    auto shown = [](const GameObject* o) { return o != nullptr && o->active_in_hierarchy(); };
    out["isLive"] = isLive;
    out["gameOver"] = shown(gameOver);
    out["rewardHelp_board"] = shown(rewardHelp_board);
    out["blackGround"] = shown(blackGround);
    out["setting"] = shown(setting);
    out["sound_Btn"] =
        sound_Btn != nullptr && sound_Btn->sprite() != nullptr ? sound_Btn->sprite()->index : 0;
    out["allSprite"] = allSprite;
    out["image_change_Sprite"] = image_change_Sprite;
    out["ballsSprites"] = ballsSprites;
    out["Da_chay_reward_chua"] = Da_chay_reward_chua;
}

}  // namespace kb::eggs
