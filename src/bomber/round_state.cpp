/*
 * Holds the round rules as small steps that signal each other through flags rather than direct
 * calls. Running out of time, losing the last life without an offer, or declining the offer sets
 * time_out, and game_over_step turns that into the game-over board. Accepting an offer sets
 * Da_chay_reward_chua, which reward_handoff_step watches until the session reports the reward as
 * viewed and play resumes. Lives and the reward result live in the session, power-ups in the
 * stored preferences with copies in the round's fields.
 */
#include "bomber/round_state.h"

#include <nlohmann/json.hpp>

#include "kit/reward_offer.h"
#include "kit/sound_switch.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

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
    if (session::pref_int(engine, session::keys::kSoundOff) != 0)
        kit::apply_sound(engine, sound_Btn.get(), sound_icon, false);
    else
        kit::show_sound_icon(sound_Btn.get(), sound_icon, true);
}

void RoundState::apply_stored_power_ups(Engine& engine) {
    bomb_count = 0;
    // Stored values below the starting set are raised in storage itself, so a missing or zero
    // entry does not leave the player without bombs. reset_power_ups writes the same numbers, 1, 2
    // and 3.0, so both places must change together.
    if (session::pref_int(engine, session::keys::kBomDai) < 1)
        session::set_pref_int(engine, session::keys::kBomDai, 1);
    if (session::pref_int(engine, session::keys::kBomMax) < 2)
        session::set_pref_int(engine, session::keys::kBomMax, 2);
    if (session::pref_real(engine, session::keys::kSpeed) < 3.0f)
        session::set_pref_real(engine, session::keys::kSpeed, 3.0f);
    const int stored_max = session::pref_int(engine, session::keys::kBomMax);
    const int stored_dai = session::pref_int(engine, session::keys::kBomDai);
    bom_max = stored_max < 3 ? 2 : stored_max;
    bom_dai = stored_dai < 2 ? 1 : stored_dai;
}

void RoundState::shake_step(Engine& engine) {
    if (!chaos_status)
        return;
    Camera& camera = mainCamera ? *mainCamera : engine.camera();
    shake.step(chaos_status, engine.time().delta_time, camera.rotation);
}

// Waits for the reward after accept_reward. Until it is viewed, or while there is no session, each
// call raises time_out again; once viewed, one life is given back and the clock and time scale run
// again.
void RoundState::reward_handoff_step(Engine& engine) {
    if (!Da_chay_reward_chua)
        return;
    session::DontDestroy_manager* session = session::session_of(engine, "round manager");
    if (session && session->finish_reward_viewed) {
        Da_chay_reward_chua = false;
        show(rewardHelp_board, false);
        session->life_left = 1;
        set_text(life_remain_txt, "left 1");
        engine.time().time_scale = 1.0f;
        // Cancels a game-over request raised by an earlier call, which would otherwise bring the
        // board back after it is hidden here.
        time_out = false;
        show(gameOver, false);
        time_countdown = true;
    } else {
        // The game-over board stays up behind the advert.
        time_out = true;
    }
}

void RoundState::win_step(Engine& engine) {
    // A win no longer counts once the clock has run out, because time_up blocks it.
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
    // The last step may go below zero: 0.01 less 0.016 leaves -0.006, which truncates to "Time 0"
    // and sets both flags. The test at the top then keeps the clock from running on.
    time_remain_int -= engine.time().delta_time;
    set_text(time_txt, "Time " + std::to_string(truncate_to_int(time_remain_int)));
    if (time_remain_int <= 0.0f) {
        time_out = true;
        time_up = true;
    }
}

void RoundState::lives_step(Engine& engine) {
    session::DontDestroy_manager* session = session::session_of(engine, "round manager");
    if (session == nullptr || session->life_left > 0)
        return;
    // When the offer returns false the round goes straight to game over; otherwise the player's
    // answer decides, through accept_reward or decline_reward.
    if (!kit::RewardOffer{rewardHelp_board.get()}.offer(session->is_Reward_already))
        time_out = true;
    time_countdown = false;
    // Losing the last life costs the stored power-ups even if the player then earns another life
    // through the offer.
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
    // The request is used up here, so the board is shown once per request and can be hidden again
    // by reward_handoff_step.
    time_out = false;
}

// Writes storage and the round's own fields together, so the current round and the next one start
// from the same values.
void RoundState::reset_power_ups(Engine& engine) {
    session::set_pref_real(engine, session::keys::kSpeed, 3.0f);
    session::set_pref_text(engine, session::keys::kDiXuyen, "no");
    session::set_pref_int(engine, session::keys::kBomMax, 2);
    session::set_pref_int(engine, session::keys::kBomDai, 1);
    bom_dai = 1;
    bom_max = 2;
}

void RoundState::toggle_sound(Engine& engine) {
    // The stored switch means "sound off" while apply_sound takes "sound on", hence the negation.
    kit::apply_sound(engine, sound_Btn.get(), sound_icon,
                     !session::flip_pref_switch(engine, session::keys::kSoundOff));
}

void RoundState::accept_reward(Engine& engine) {
    engine.log().write("YES");
    // From here reward_handoff_step takes over. It is set even without a session, in which case
    // the offer just closes and the game-over board follows.
    Da_chay_reward_chua = true;
    const kit::RewardOffer offer{rewardHelp_board.get()};
    if (session::DontDestroy_manager* session = session::session_of(engine, "round manager")) {
        // A reward left over from an earlier advert must not pay for this one.
        session->finish_reward_viewed = false;
        offer.accept(session->reward_desk());
    } else {
        offer.close();
    }
}

void RoundState::decline_reward() {
    // Only requests game over; the board appears at the next game_over_step. lives_step has
    // already stopped the clock and reset the power-ups.
    time_out = true;
    kit::RewardOffer{rewardHelp_board.get()}.close();
}

void RoundState::write_round_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, bom_max, bom_dai, bomb_count, start_game, pass_level, time_remain_int,
                    time_countdown, time_out, time_up, show_setting_status, Da_chay_reward_chua,
                    chaos_status);
    shake.write_state(out);
    out["mainCamera"] = mainCamera ? nlohmann::json{{"half_height", mainCamera->half_height},
                                                    {"rotation", mainCamera->rotation}}
                                   : nlohmann::json(nullptr);
    auto shown = [](const Ref<GameObject>& o) -> nlohmann::json {
        if (const GameObject* g = o.get())
            return {{"name", g->name()}, {"shown", g->active_self()}};
        return nullptr;
    };
    // Gives null both for an absent object and for one without a label, so the two cases look
    // alike in the output.
    auto text = [](const Ref<GameObject>& o) -> nlohmann::json {
        if (GameObject* g = o.get()) {
            if (const TextLabel* t = g->label_in_self_or_children())
                return t->text;
        }
        return nullptr;
    };
    KB_STATE_FIELDS(out, shown(gameOver), shown(gameWin), shown(rewardHelp_board), shown(setting),
                    text(life_remain_txt), text(level_txt), text(time_txt));
    // Null means there is no button, and -1 a button without a sprite.
    out["sound_Btn"] = sound_Btn ? nlohmann::json(sound_Btn->sprite() ? sound_Btn->sprite()->index : -1)
                                 : nlohmann::json(nullptr);
    KB_STATE_FIELDS(out, sound_icon);
}

}  // namespace kb::bomber
