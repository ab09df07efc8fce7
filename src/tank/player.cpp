/*
 * Runs one tank round around the player's tank: it sets the round up from stored values, steps it
 * frame by frame, and turns touches and button clicks into changes of state. Contacts, presses and
 * clicks mostly set flags, counters or the clock, and update acts on them in a fixed order once
 * the map builder has finished. Gun, boat, stars and lives go to the preferences as they change,
 * so they carry over into the next round, while shield, freeze and spade last for this round at
 * most. Losing the last life stops the clock, and a paid-out reward starts it again.
 */
#include "tank/player.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/pause_board.h"
#include "kit/relayout.h"
#include "kit/reward_offer.h"
#include "kit/sound_switch.h"
#include "kit/top_bar.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/state_names.h"
#include "session/stored_keys.h"
#include "tank/gen_stone.h"
#include "tank/tank_art.h"
#include "tank/tank_field.h"

namespace kb::tank {

void player::awake() {
    instances.make(this);
}

// Round start
// -------------------------------------------------------------------------------------------------------

void player::start() {
    // The order matters: the level feeds the waves and the level counter, and the carried values,
    // m_orth, hei and wid must be set before layout uses them.
    Engine& e = engine();
    session::DontDestroy_manager* s = session_of(e);
    level = s ? s->level : 1;
    group_enemy = e.find_any("group_enemy");
    wait_to_start = 0;
    audio_shoot = "Sounds/put-bomb";
    list_sprite_ele = "sound_icon";

    start_waves(level);

    // Values carried from the last round.
    life_int = pref_int(e, session::keys::kLife);
    // The last lost life is stored as 0, so a round begun after that starts with three lives
    // again.
    if (life_int < 1)
        life_int = 3;
    a_sung = pref_int(e, session::keys::kSung) == 1;
    a_thuyen = pref_int(e, session::keys::kThuyen) == 1;
    // The star count is also the tank's picture index and sets the shell limit, so a stored value
    // outside 0 to 3 is pulled in: 7 becomes 3 stars and 4 shells.
    so_luong_sao = std::clamp(pref_int(e, session::keys::kSoLuongSao), 0, 3);
    max_bullet = so_luong_sao + 1;
    if (SpriteRenderer* sr = game_object().sprite())
        sr->index = so_luong_sao;

    m_orth = kRuleOrth;
    hei = static_cast<float>(e.screen().height);
    wid = static_cast<float>(e.screen().width);
    move_kind = "no";
    move_kind_wait = "no";
    layout();
    // Level 1 gives 4.03 and level 10 gives 4.3 world units per second.
    speed = static_cast<float>(level) * 0.03f + 4.0f;

    Vec3 here = game_object().position();
    go_bat_tu = spawn(e, "Prefabs/brick_snow", "go_bat_tu", here);
    if (go_bat_tu && go_bat_tu->sprite()) {
        go_bat_tu->sprite()->index = art::shield_b;
        go_bat_tu->sprite()->order = 2;
    }
    shield_on(5.0f);
    a_khoa = false;
    max_time_khoa = 10.0f;
    bullet_direction.assign(1, 'U');  // not = "U": GCC 12 -O3 misreads that as an overlapping copy
    game_object().set_rotation(0.0f);

    // Built after layout, and so after the pause board, because creation order is drawing order
    // and the end boards have to lie on top.
    build_end_boards(e, canvas(), hei, buttons());
    if (GameObject* boat = make_boat(e, game_object(), "go_thuyen")) {
        boat->set_active(a_thuyen);
        go_thuyen = boat;
    }
}

// Starts the time from zero instead of adding to it: a 10 s shield taken with 3 s left lasts 10 s,
// not 13. The picture is not touched here; update shows it on its next pass.
void player::shield_on(float seconds) {
    bat_tu_status = true;
    max_time_bat_tu = seconds;
    time_bat_tu = 0.0f;
}

// The pause board and the end boards get the same set of handlers, so a change here affects both.
TankRound::Buttons player::buttons() {
    auto on = [this](void (player::*click)()) { return kit::click_handler(*this, click); };
    return {.resume = on(&player::play_continue),
            .replay = on(&player::game_over_replay_Clicked),
            .levels = on(&player::ban_do_Clicked),
            .home = on(&player::f_home),
            .next = on(&player::game_win_next_Clicked),
            .reward_ok = on(&player::reward_ok_Clicked),
            .reward_cancel = on(&player::reward_cancel_Clicked)};
}

void player::layout() {
    Engine& e = engine();
    fit_screen(e);
    auto on = [this](void (player::*click)()) { return kit::click_handler(*this, click); };
    // Creation order is drawing order: the zoom buttons lie above the pause board.
    kit::TopBarItem sound = corner_button("go_sound", 0, 0, 0, on(&player::sound_on_off));
    // Lets the bar builder fill go_sound, which apply_sound reads right after the bar is built.
    sound.field = &go_sound;
    kit::build_top_bar(e, canvas(), {sound, corner_button("go_pause", 1, 0, 4, on(&player::pause_clicked))});
    kit::apply_sound(e, go_sound.get(), list_sprite_ele, pref_int(e, session::keys::kSound) == 1);
    build_pause_board(e, canvas(), hei, wid, buttons());
    kit::build_top_bar(e, canvas(),
                       {corner_button("go_big", 0, 1, 2, on(&player::zoom_big)),
                        corner_button("go_small", 1, 1, 3, on(&player::zoom_small))});
    layout_pad(e);

    place_fire_button(e);
    enemy_txt = counter(e, "enemy_img", art::icon_enemy, "enemy text", 0.4f, so_luong_enemy);
    // Blank until the level, which sets the count, is built.
    kit::set_text(enemy_txt, "");
    life_txt = counter(e, "life img", art::icon_life, "life text", 0.2f, life_int);
    level_txt = counter(e, "level img", art::icon_level, " level text", 0.0f, level);
    fit_field(e);
    // The callback is registered under this tank's token, since it captures the tank and must not
    // outlive it.
    kit::Relayout::of(e).add(token(), [this](float, float) { relayout_round(); });
}

// Moves the existing objects and creates none, which is why the corner buttons are passed without
// handlers. Names, positions and offsets must match those in layout, down to the leading space in
// " level text".
void player::relayout_round() {
    Engine& e = engine();
    hei = static_cast<float>(e.screen().height);
    wid = static_cast<float>(e.screen().width);
    m_orth = kRuleOrth;
    fit_screen(e);
    kit::place_top_bar(e, canvas(),
                       {corner_button("go_sound", 0, 0, 0, {}), corner_button("go_pause", 1, 0, 4, {}),
                        corner_button("go_big", 0, 1, 2, {}), corner_button("go_small", 1, 1, 3, {})});
    place_boards(e, hei, wid);
    layout_pad(e);
    place_fire_button(e);
    place_counter("enemy_img", "enemy text", 0.4f);
    place_counter("life img", "life text", 0.2f);
    place_counter("level img", " level text", 0.0f);
    fit_field(e);
}

// Round loop
// --------------------------------------------------------------------------------------------------------

void player::update() {
    // Until the builder reports the map finished, nothing below runs: no enemies, driving, firing
    // or timers. A missing builder holds the round back in the same way.
    Engine& e = engine();
    gen_stone* builder = gen_stone::instances.get();
    if (!builder || !builder->gen_stone_finish)
        return;
    first_wave(e);
    // The first press starts a round that has not started yet, and nothing else: not a round that was
    // lost or won before any press, nor one behind the pause board.
    if (wait_to_start == 1) {
        wait_to_start = 2;
        const GameObject* paused = pause_board.get();
        if (may_run() && !(paused && paused->active_self()))
            e.time().time_scale = 1.0f;
    }
    if (bat_tu_status) {
        if (GameObject* shield = go_bat_tu.get())
            shield->set_active(true);
        f_bat_tu();
    }
    // "no" stands for no direction. A waiting direction is enough to keep the tank driving, even
    // when the current one is "no".
    if (move_kind != "no" || move_kind_wait != "no")
        f_move();
    if (shoot_status)
        shoot();

    const float dt = delta_time();
    if (wave_step(e, dt))
        show_enemy_count();
    // The freeze has its own timer and does not hold back wave_step above, so the arrival clock
    // goes on while the enemies stand still.
    if (a_khoa) {
        time_khoa += dt;
        if (time_khoa > max_time_khoa)
            a_khoa = false;
    }
    // The list of tanks is looked through only after one has gone, not in each frame. The flag is
    // cleared first so that one loss leads to one look, and win_step below sees finish_status in
    // the same frame.
    if (check_finish) {
        check_finish = false;
        if (waves_cleared())
            finish_status = true;
    }
    win_step(e, dt);
    session::DontDestroy_manager* s = session_of(e);
    offer_step(s);
    game_over_step(e);
    if (s && kit::RewardOffer::take_payout(s->reward_desk()))
        restore_after_reward();
    // The boat picture follows the flag in each frame, so code that changes a_thuyen need not
    // touch the picture.
    if (GameObject* boat = go_thuyen.get())
        boat->set_active(a_thuyen);
}

void player::show_enemy_count() {
    kit::set_text(enemy_txt, std::to_string(so_luong_enemy));
}

// Undoes a loss after the reward: with no lives left the count goes from 0 to 1, the clock that
// the last hit stopped runs again, and the tank stands shielded at its respawn point, facing up.
void player::restore_after_reward() {
    ++life_int;
    kit::set_text(life_txt, std::to_string(life_int));
    engine().time().time_scale = 1.0f;
    shield_on(5.0f);
    game_object().set_position(kRespawn);
    bullet_direction.assign(1, 'U');  // not = "U": GCC 12 -O3 misreads that as an overlapping copy
    game_object().set_rotation(0.0f);
    // When a lost life led to the offer, the castle still stands and needs no rebuilding.
    if (!eagle_is_shooted)
        return;
    eagle_is_shooted = false;
    if (gen_stone* builder = gen_stone::instances.get()) {
        builder->set_castle(art::castle_brick, "brick-castle", true);
        if (GameObject* eagle = builder->go_eagle.get(); eagle && eagle->sprite())
            eagle->sprite()->index = art::eagle;
    }
    // Done after the castle is whole again, so that tanks already close to it do not stay beside
    // it.
    move_away_from_castle();
}

void player::f_gen_enemy() {
    spawn_enemy(engine());
}

// Controls
// -----------------------------------------------------------------------------------------------------------

void player::press_UP() {
    press_direction(game_object(), "U");
}
void player::press_Down() {
    press_direction(game_object(), "D");
}
void player::press_Left() {
    press_direction(game_object(), "L");
}
void player::press_Right() {
    press_direction(game_object(), "R");
}

void player::release_all() {
    release_direction();
}

void player::press_shooting() {
    press_fire();
}

void player::release_shooting() {
    release_fire();
}

void player::player_chuyen_huong() {
    face_move(game_object());
}

void player::f_move() {
    drive(game_object(), delta_time(), list_enemy);
}

void player::shoot() {
    fire(engine(), game_object(), delta_time());
}

// Counts two timers: time_bat_tu ends the protection and time_bat_tu_tmp swaps the picture. Both
// run even if the picture object is gone, so the shield still ends on time.
void player::f_bat_tu() {
    const float dt = delta_time();
    GameObject* shield = go_bat_tu.get();
    if (shield)
        shield->set_position(game_object().position());
    time_bat_tu += dt;
    time_bat_tu_tmp += dt;
    if (time_bat_tu > max_time_bat_tu) {
        bat_tu_status = false;
        time_bat_tu = 0.0f;
        if (shield)
            shield->set_active(false);
    }
    if (time_bat_tu_tmp > 0.2f) {
        time_bat_tu_tmp = 0.0f;
        // bat_tu_sprite names the picture to show next: 0 puts up shield_b and becomes 1, 1 puts
        // up shield_a and becomes 0.
        const int sprite = bat_tu_sprite == 0 ? art::shield_b : art::shield_a;
        bat_tu_sprite = bat_tu_sprite == 0 ? 1 : 0;
        if (shield && shield->sprite())
            shield->sprite()->index = sprite;
    }
}

// Contacts
// -------------------------------------------------------------------------------------------------------

void player::on_contact_begin(GameObject& other) {
    const std::string name = other.name();
    // With the boat, a river matches none of the cases below and the tank drives on.
    const bool river = name == "river" && !a_thuyen;
    if (begins_with_br(name) || name == "stone" || river || name == "eagle") {
        // The distance is half the tile plus 1: 0.5 + 1 = 1.5 for quarter bricks and stone, 1 + 1
        // = 2 for the river and the eagle.
        stop_at(game_object(), other, (river || name == "eagle") ? 2.0f : 1.5f);
        return;
    }
    if (name.rfind("award_", 0) == 0) {
        pick_up(name);
        return;
    }
    if (name == "bullet_enemy" && !bat_tu_status)
        hit_by_enemy_shell();
}

// Gun, life, boat and stars are stored at once, because start reads them back in the next round.
// An unknown award name changes nothing.
void player::pick_up(const std::string& name) {
    Engine& e = engine();
    if (name == "award_battu") {
        shield_on(10.0f);
    } else if (name == "award_khoa") {
        a_khoa = true;
        // A second freeze taken during the first starts the full time again.
        time_khoa = 0.0f;
    } else if (name == "award_sung") {
        a_sung = true;
        set_pref_int(e, session::keys::kSung, 1);
    } else if (name == "award_xeng") {
        // Just a request: the map builder does the work on the castle wall.
        a_xeng = true;
    } else if (name == "award_min") {
        blow_up_all(e);
    } else if (name == "award_mang") {
        ++life_int;
        kit::set_text(life_txt, std::to_string(life_int));
        set_pref_int(e, session::keys::kLife, life_int);
    } else if (name == "award_thuyen") {
        a_thuyen = true;
        set_pref_int(e, session::keys::kThuyen, 1);
        if (GameObject* boat = go_thuyen.get())
            boat->set_active(true);
    } else if (name == "award_sao") {
        // A fourth star is ignored, which keeps the picture index within 0 to 3 and the shell
        // limit at 4 or less.
        if (so_luong_sao <= 2) {
            ++so_luong_sao;
            max_bullet = so_luong_sao + 1;
            if (SpriteRenderer* sr = game_object().sprite())
                sr->index = so_luong_sao;
            set_pref_int(e, session::keys::kSoLuongSao, so_luong_sao);
        }
    }
}

// Any hit costs the gun and the boat. A star then absorbs it: with 2 stars the tank drops to 1
// star and 2 shells, and keeps its life, place and direction. Without a star a life goes.
void player::hit_by_enemy_shell() {
    Engine& e = engine();
    a_sung = false;
    a_thuyen = false;
    if (GameObject* boat = go_thuyen.get())
        boat->set_active(false);
    if (so_luong_sao >= 1) {
        --so_luong_sao;
        if (SpriteRenderer* sr = game_object().sprite())
            sr->index = so_luong_sao;
        max_bullet = so_luong_sao + 1;
        set_pref_int(e, session::keys::kThuyen, 0);
        set_pref_int(e, session::keys::kSung, 0);
        set_pref_int(e, session::keys::kSoLuongSao, so_luong_sao);
        return;
    }
    life_int = std::max(life_int - 1, 0);
    set_pref_int(e, session::keys::kLife, life_int);
    set_pref_int(e, session::keys::kThuyen, 0);
    set_pref_int(e, session::keys::kSung, 0);
    set_pref_int(e, session::keys::kSoLuongSao, 0);
    kit::set_text(life_txt, std::to_string(life_int));
    // Shell direction and rotation are reset together, as rotation 0 is the tank facing up.
    bullet_direction.assign(1, 'U');  // not = "U": GCC 12 -O3 misreads that as an overlapping copy
    game_object().set_rotation(0.0f);
    // On the last life the tank stays where it is, without shield or explosion. The offer is
    // raised and the clock stopped; restore_after_reward does the respawn if the reward is paid
    // out.
    if (life_int == 0) {
        display_reward = true;
        e.time().time_scale = 0.0f;
        return;
    }
    shield_on(5.0f);
    // The explosion has to be placed before the tank moves, or it would appear at the respawn
    // point.
    spawn_boom(e, game_object().position(), "");
    game_object().set_position(kRespawn);
}

// Buttons
// --------------------------------------------------------------------------------------------------------

void player::sound_on_off() {
    Engine& e = engine();
    kit::apply_sound(e, go_sound.get(), list_sprite_ele, session::flip_pref_switch(e, session::keys::kSound));
}

bool player::may_run() const {
    return !round_over() && life_int > 0;
}

void player::pause_clicked() {
    // The end boards lie over the pause board's buttons; their own buttons lead on.
    if (end_board_up())
        return;
    kit::open_pause(engine(), pause_board.get());
}

void player::play_continue() {
    // Comes before the check below, so that the zero set there has the last word on the clock.
    kit::close_pause(engine(), pause_board.get());
    // A round that is over stays still: its board (or a leave button of the pause board) leads on.
    if (!may_run())
        engine().time().time_scale = 0.0f;
}

void player::game_over_replay_Clicked() {
    engine().load_scene(session::screens::kTank);
}
void player::ban_do_Clicked() {
    engine().load_scene(session::screens::kLevelSelect);
}
void player::f_home() {
    engine().load_scene(session::screens::kHomeAlias);
}

void player::game_win_next_Clicked() {
    // The level is raised in the session object, which outlives the scene; the reloaded scene's
    // start reads it there. Replay loads the same scene without this step.
    if (session::DontDestroy_manager* s = session_of(engine()))
        ++s->level;
    engine().load_scene(session::screens::kTank);
}

void player::reward_ok_Clicked() {
    reward_accepted(session_of(engine()));
}

void player::reward_cancel_Clicked() {
    reward_declined();
}

// grow and shrink report whether x_root changed; at the limit nothing is laid out or stored again.
void player::zoom_big() {
    if (pad_size().grow(x_root))
        resize_joystick();
}

void player::zoom_small() {
    if (pad_size().shrink(x_root))
        resize_joystick();
}

void player::resize_joystick() {
    // The pad is placed first and the field fitted after it, the same order as in layout.
    layout_pad(engine());
    fit_field(engine());
    set_pref_real(engine(), session::keys::kXRoot, x_root);
}

// State
// --------------------------------------------------------------------------------------------------------

using session::name_or_null;

void player::write_state(nlohmann::json& out) const {
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
    // Holds this class's own fields; the four parts it is composed of write theirs below. Object
    // references are written as names, or null when the object is gone.
    KB_STATE_FIELDS(out, rows, cols, so_luong_sao, a_sung, a_thuyen, name_or_null(go_thuyen), bat_tu_status,
                    time_bat_tu, max_time_bat_tu, time_bat_tu_tmp, bat_tu_sprite, name_or_null(go_bat_tu),
                    a_khoa, time_khoa, max_time_khoa, a_xeng, life_int, shoot_grass, new_award,
                    name_or_null(go_award));
    write_motion_state(out);
    write_waves_state(out);
    write_screen_state(out);
    write_round_state(out);
}

}  // namespace kb::tank
