#include "bomber/round_state.h"

#include <nlohmann/json.hpp>

#include "bomber/store.h"
#include "kit/reward_offer.h"
#include "kit/sound_switch.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "session/dont_destroy_manager.h"
#include "session/preference_access.h"

namespace kb::bomber {

void RoundState::set_text(const Ref<GameObject>& label, std::string text) {
    kit::set_text(label, text);
}

void RoundState::show(const Ref<GameObject>& object, bool shown) {
    kit::show(object, shown);
}

void RoundState::round_created(Engine& engine) {
    engine.time().time_scale = 1.0f;
    time_remain_int = 300.0f;
}

void RoundState::apply_stored_sound(Engine& engine) {
    // Only a stored mute acts on the audio here: the sound stays as the last screen left it otherwise.
    if (Store(engine).get_int("sound_off") != 0)
        kit::apply_sound(engine, sound_Btn.get(), sound_icon, false);
    else
        kit::show_sound_icon(sound_Btn.get(), sound_icon, true);
}

void RoundState::apply_stored_power_ups(Engine& engine) {
    bomb_count = 0;
    Store store(engine);
    if (store.get_int("bom_dai") < 1)
        store.set_int("bom_dai", 1);
    if (store.get_int("bom_max") < 2)
        store.set_int("bom_max", 2);
    if (store.get_real("speed") < 3.0f)
        store.set_real("speed", 3.0f);
    const int stored_max = store.get_int("bom_max");
    const int stored_dai = store.get_int("bom_dai");
    bom_max = stored_max < 3 ? 2 : stored_max;
    bom_dai = stored_dai < 2 ? 1 : stored_dai;
}

void RoundState::shake_step(Engine& engine) {
    if (!chaos_status)
        return;
    Camera& camera = mainCamera ? *mainCamera : engine.camera();
    shake.step(chaos_status, engine.time().delta_time, camera.rotation);
}

void RoundState::reward_handoff_step(Engine& engine) {
    if (!Da_chay_reward_chua)
        return;
    session::DontDestroy_manager* session = session::DontDestroy_manager::instances.get();
    if (session && session->finish_reward_viewed) {
        Da_chay_reward_chua = false;
        show(rewardHelp_board, false);
        session->life_left = 1;
        set_text(life_remain_txt, "left 1");
        engine.time().time_scale = 1.0f;
        time_out = false;
        show(gameOver, false);
        time_countdown = true;
    } else {
        // The game-over board stays up behind the advert.
        time_out = true;
    }
}

void RoundState::win_step(Engine& engine) {
    if (!pass_level || time_up)
        return;
    show_setting_status = false;
    show(gameWin, true);
    time_countdown = false;
    engine.time().time_scale = 0.0f;
}

void RoundState::clock_step(Engine& engine) {
    if (!(time_remain_int >= 0.0f && time_countdown))
        return;
    time_remain_int -= engine.time().delta_time;
    set_text(time_txt, "Time " + std::to_string(truncate_to_int(time_remain_int)));
    if (time_remain_int <= 0.0f) {
        time_out = true;
        time_up = true;
    }
}

void RoundState::lives_step(Engine& engine) {
    session::DontDestroy_manager* session = session::DontDestroy_manager::instances.get();
    if (session == nullptr || session->life_left > 0)
        return;
    if (!kit::RewardOffer{rewardHelp_board.get()}.offer(session->is_Reward_already))
        time_out = true;
    time_countdown = false;
    reset_power_ups(engine);
    engine.time().time_scale = 0.0f;
    session->life_left = 1;  // so this fires once
    show_setting_status = false;
}

void RoundState::game_over_step() {
    if (!time_out)
        return;
    show_setting_status = false;
    show(gameOver, true);
    time_out = false;
}

void RoundState::reset_power_ups(Engine& engine) {
    Store store(engine);
    store.set_real("speed", 3.0f);
    store.set_text("di_xuyen", "no");
    store.set_int("bom_max", 2);
    store.set_int("bom_dai", 1);
    bom_dai = 1;
    bom_max = 2;
}

void RoundState::toggle_sound(Engine& engine) {
    kit::apply_sound(engine, sound_Btn.get(), sound_icon, !session::flip_pref_switch(engine, "sound_off"));
}

void RoundState::accept_reward(Engine& engine) {
    engine.log().write("YES");
    Da_chay_reward_chua = true;
    const kit::RewardOffer offer{rewardHelp_board.get()};
    if (session::DontDestroy_manager* session = session_object(engine, "round manager")) {
        // A reward left over from an earlier advert must not pay for this one.
        session->finish_reward_viewed = false;
        offer.accept(session->reward_desk());
    } else {
        offer.close();
    }
}

void RoundState::decline_reward() {
    time_out = true;
    kit::RewardOffer{rewardHelp_board.get()}.close();
}

void RoundState::write_round_state(nlohmann::json& out) const {
    out["bom_max"] = bom_max;
    out["bom_dai"] = bom_dai;
    out["bomb_count"] = bomb_count;
    out["start_game"] = start_game;
    out["pass_level"] = pass_level;
    out["time_remain_int"] = time_remain_int;
    out["time_countdown"] = time_countdown;
    out["time_out"] = time_out;
    out["time_up"] = time_up;
    out["show_setting_status"] = show_setting_status;
    out["Da_chay_reward_chua"] = Da_chay_reward_chua;
    out["chaos_status"] = chaos_status;
    shake.write_state(out);
    out["mainCamera"] = mainCamera ? nlohmann::json{{"half_height", mainCamera->half_height},
                                                    {"rotation", mainCamera->rotation}}
                                   : nlohmann::json(nullptr);
    auto shown = [](const Ref<GameObject>& o) -> nlohmann::json {
        if (const GameObject* g = o.get())
            return {{"name", g->name()}, {"shown", g->active_self()}};
        return nullptr;
    };
    auto text = [](const Ref<GameObject>& o) -> nlohmann::json {
        if (GameObject* g = o.get()) {
            if (const TextLabel* t = g->label_in_self_or_children())
                return t->text;
        }
        return nullptr;
    };
    out["gameOver"] = shown(gameOver);
    out["gameWin"] = shown(gameWin);
    out["rewardHelp_board"] = shown(rewardHelp_board);
    out["setting"] = shown(setting);
    out["life_remain_txt"] = text(life_remain_txt);
    out["level_txt"] = text(level_txt);
    out["time_txt"] = text(time_txt);
    out["sound_Btn"] = sound_Btn ? nlohmann::json(sound_Btn->sprite() ? sound_Btn->sprite()->index : -1)
                                 : nlohmann::json(nullptr);
    out["sound_icon"] = sound_icon;
}

}  // namespace kb::bomber
