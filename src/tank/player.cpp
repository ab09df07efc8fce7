#include "tank/player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "kit/board.h"
#include "kit/pad_size.h"
#include "kit/pause_board.h"
#include "kit/reward_offer.h"
#include "kit/sound_switch.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/render/art_indexes.h"
#include "session/dont_destroy_manager.h"
#include "session/state_names.h"
#include "tank/gen_stone.h"
#include "tank/tank_field.h"

namespace kb::tank {

namespace {

/// The tank's boards: panels, labels and buttons from the tank's canvas templates.
kit::BoardStyle board_style() {
    auto from = [](const char* path) {
        return [path](Engine& e, GameObject* parent) { return e.instantiate(path, parent); };
    };
    return {from("Prefabs/btn_bg"), from("Prefabs/btn_no_bg"), from("Prefabs/btn")};
}

std::string opposite(const std::string& x) {
    if (x == "U")
        return "D";
    if (x == "D")
        return "U";
    if (x == "L")
        return "R";
    if (x == "R")
        return "L";
    return "no";
}

}  // namespace

void player::awake() {
    instances.make(this);
}

// Round start
// -------------------------------------------------------------------------------------------------------

void player::start() {
    Engine& e = engine();
    session::DontDestroy_manager* s = session_of(e);
    level = s ? s->level : 1;
    group_enemy = e.find_any("group_enemy");
    wait_to_start = 0;
    audio_shoot = "Sounds/put-bomb";
    list_sprite_ele = "sound_icon";

    so_luong_enemy = 20;
    total_enemy = 20;
    time_gen_enemy = std::max(4.0f - 0.02f * static_cast<float>(level), 1.5f);

    // Values carried from the last round.
    life_int = pref_int(e, "life");
    if (life_int < 1)
        life_int = 3;
    a_sung = pref_int(e, "sung") == 1;
    a_thuyen = pref_int(e, "thuyen") == 1;
    so_luong_sao = std::clamp(pref_int(e, "so_luong_sao"), 0, 3);
    max_bullet = so_luong_sao + 1;
    if (SpriteRenderer* sr = game_object().sprite())
        sr->index = so_luong_sao;

    m_orth = 13.2f;
    hei = static_cast<float>(e.screen().height);
    wid = static_cast<float>(e.screen().width);
    move_kind = "no";
    move_kind_wait = "no";
    layout();
    speed = static_cast<float>(level) * 0.03f + 4.0f;

    Vec3 here = game_object().position();
    go_bat_tu = spawn(e, "Prefabs/brick_snow", "go_bat_tu", here);
    if (go_bat_tu && go_bat_tu->sprite()) {
        go_bat_tu->sprite()->index = art::tank::shield_b;
        go_bat_tu->sprite()->order = 2;
    }
    shield_on(5.0f);
    a_khoa = false;
    max_time_khoa = 10.0f;
    bullet_direction = "U";
    game_object().set_rotation(0.0f);

    build_boards();
    if (GameObject* boat = make_boat(e, game_object(), "go_thuyen")) {
        boat->set_active(a_thuyen);
        go_thuyen = boat;
    }
}

void player::shield_on(float seconds) {
    bat_tu_status = true;
    max_time_bat_tu = seconds;
    time_bat_tu = 0.0f;
}

void player::layout() {
    Engine& e = engine();
    const float H = hei;
    const float W = wid;
    const float lmin = std::min(0.25f * W, 0.7f * H);
    if (W - lmin - 0.07f * H < 13.0f * H / m_orth) {
        m_orth = 13.0f * H / (W - lmin - 0.07f * H);
        e.log().write(" l_min = " + format_short(lmin) + " r_min = " + format_short(0.07f * H) +
                      " m_ortho = " + format_short(m_orth));
    }
    const float d = 0.5f * H / m_orth;
    const float S = W - 26.0f * d;
    const float ee = 2.0f * d;
    float R = 0.0f;
    if (0.7f * H < S - ee) {
        joystick_free = 0.7f * H;
        R = S - 0.7f * H;
    } else {
        joystick_free = S - ee;
        R = ee;
    }
    d_ = d;
    r_panel_ = R;

    e.camera().half_height = m_orth;
    e.camera().position = Vec3{13.0f - (S - 2.0f * R) * 0.5f / d, 13.0f, -10.0f};

    if (GameObject* bg = e.find_any("background_all")) {
        Vec2 natural{1.0f, 1.0f};
        if (bg->sprite() && bg->sprite()->size.x > 0.0f && bg->sprite()->size.y > 0.0f)
            natural = bg->sprite()->size;
        bg->local_scale =
            Vec3{m_orth * 4.0f * W / H / natural.x, m_orth * 2.2f / natural.y, bg->local_scale.z};
    }

    x_root = pref_real(e, "x_root");
    if (x_root < 0.1f * H)
        x_root = joystick_free / 2.0f;

    canvas_ = e.find_any("Default_Group");
    GameObject* canvas = canvas_.get();
    // Small picture buttons of the element sheet in the top left corner.
    auto icon_button = [&](const char* name, Vec2 at, int picture, void (player::*click)()) -> GameObject* {
        GameObject* b = kit::from_template(e, "Prefabs/btn", name, canvas, at, {1.5f * d, 1.5f * d}, "", 0);
        if (!b)
            return nullptr;
        if (b->sprite()) {
            b->sprite()->sheet = list_sprite_ele;
            b->sprite()->index = picture;
        }
        b->button()->on_click = kit::click_handler(*this, click);
        return b;
    };
    go_sound = icon_button("go_sound", {ee - W / 2.0f, H / 2.0f - d}, 0, &player::sound_on_off);
    kit::apply_sound(e, go_sound.get(), list_sprite_ele, pref_int(e, "sound") == 1);
    icon_button("go_pause", {3.8f * d - W / 2.0f, H / 2.0f - d}, 4, &player::pause_clicked);

    const float pause_y = -0.22f * H;
    auto on = [this](void (player::*click)()) { return kit::click_handler(*this, click); };
    pause_board = kit::build_board(
        e, canvas, board_style(),
        {.name = "pause_board",
         .position = {0.0f, 0.2f * H},
         .size = {W, 2.0f * H},
         .text = "PAUSE",
         .font_size = static_cast<int>(std::floor(0.1f * H)),
         .button_size = {0.2f * H, 0.1f * H},
         .button_font = static_cast<int>(std::floor(0.03f * H)),
         .buttons = {{"go_conti_play", "Continue", {0.3f * H, pause_y}, on(&player::play_continue)},
                     {"go_replay", "Replay", {0.0f, pause_y}, on(&player::game_over_replay_Clicked)},
                     {"go_select_level", "Other levels", {-0.3f * H, pause_y}, on(&player::ban_do_Clicked)},
                     {"go_home", "Go Home", {0.0f, -0.35f * H}, on(&player::f_home)}}})
                      .panel;

    icon_button("go_big", {ee - W / 2.0f, H / 2.0f - 2.8f * d}, 2, &player::zoom_big);
    icon_button("go_small", {3.8f * d - W / 2.0f, H / 2.0f - 2.8f * d}, 3, &player::zoom_small);

    left = e.find_any("press_Left");
    right = e.find_any("press_Right");
    up = e.find_any("press_Up");
    down = e.find_any("press_Down");
    layout_pad();

    // Right panel: fire button and counters.
    const float cx = W / 2.0f - R / 2.0f;
    const float F = std::min(R, 4.0f * d);
    if (GameObject* fire = e.find_any("shoot"); fire && fire->ui()) {
        fire->ui()->anchored_position = {cx, d - 0.4f * H};
        fire->ui()->size = {2.0f * F, 2.0f * F};
    }
    if (GameObject* shown = e.find_any("shoot_display"); shown && shown->ui()) {
        shown->ui()->anchored_position = {cx, d - 0.4f * H};
        shown->ui()->size = {F, F};
    }
    const int font = static_cast<int>(std::floor(0.8f * d));
    auto counter = [&](const char* icon_name, int sprite, float icon_y, const char* text_name, float text_y,
                       int value) -> GameObject* {
        if (GameObject* icon =
                kit::from_template(e, "Prefabs/btn_empty", icon_name, canvas, {cx, icon_y}, {d, d}, "", 0);
            icon && icon->sprite()) {
            icon->sprite()->sheet = "tank_sprite_1";
            icon->sprite()->index = sprite;
            icon->sprite()->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        }
        return kit::from_template(e, "Prefabs/btn_empty", text_name, canvas, {cx, text_y}, {ee, 1.2f * d},
                                  std::to_string(value), font);
    };
    enemy_txt = counter("enemy_img", art::tank::icon_enemy, 0.5f * d + 0.4f * H, "enemy text",
                        0.4f * H - 0.6f * d, so_luong_enemy);
    life_txt = counter("life img", art::tank::icon_life, 0.5f * d + 0.2f * H, "life text",
                       0.2f * H - 0.6f * d, life_int);
    level_txt = counter("level img", art::tank::icon_level, 0.5f * d, " level text", -0.6f * d, level);
}

void player::layout_pad() {
    const float H = hei;
    const float W = wid;
    const float r = x_root;
    struct Pad {
        GameObject* button;
        Vec2 at;
    };
    const Pad pads[] = {
        {left.get(), {0.5f * r - W / 2.0f, r - H / 2.0f}},
        {right.get(), {1.5f * r - W / 2.0f, r - H / 2.0f}},
        {up.get(), {r - W / 2.0f, 1.5f * r - H / 2.0f}},
        {down.get(), {r - W / 2.0f, 0.5f * r - H / 2.0f}},
    };
    for (const Pad& p : pads) {
        if (p.button && p.button->ui()) {
            p.button->ui()->anchored_position = p.at;
            p.button->ui()->size = {r / 1.4f, r / 1.4f};
        }
    }
    engine().log().write("hei = " + format_short(H) + " wid = " + format_short(W) +
                         " w_unit = " + format_short(r / 1.4f));
}

void player::build_boards() {
    GameObject* canvas = canvas_.get();
    const float u = 0.1f * hei;
    const int f = static_cast<int>(std::floor(0.4f * u));
    auto on = [this](void (player::*click)()) { return kit::click_handler(*this, click); };
    struct Choice {
        const char* name;
        const char* text;
        void (player::*click)();
    };
    // A hidden board: a label over its upper half and two buttons below, `first` on the right.
    auto board = [&](const char* name, const char* label_name, const char* text, float label_height,
                     int label_font, float button_width, float button_x, Choice first, Choice second) {
        return kit::build_board(
            engine(), canvas, board_style(),
            {.name = name,
             .size = {9.6f * u, 6.0f * u},
             .font_size = f,
             .labels =
                 {{label_name, text, {0.0f, 0.5f * label_height}, {9.6f * u, label_height}, label_font}},
             .button_size = {button_width, u},
             .button_font = f,
             .buttons = {{first.name, first.text, {button_x, -u}, on(first.click)},
                         {second.name, second.text, {-button_x, -u}, on(second.click)}}})
            .panel;
    };
    go_reward =
        board("go_reward", "label", "Watch video to get a life?", 2.0f * u, f, 1.6f * u, 1.28f * u,
              {"OK", "OK", &player::reward_ok_Clicked}, {"Cancel", "Cancel", &player::reward_cancel_Clicked});
    go_game_over = board("go_game_over", "Game Over label", "GAME OVER!", 3.0f * u, 2 * f, 3.2f * u, 2.4f * u,
                         {"replay", "Replay", &player::game_over_replay_Clicked},
                         {"select level", "Select level", &player::ban_do_Clicked});
    go_game_win = board("go_game_win", "game_win_label", "YOU WIN!", 3.0f * u, 2 * f, 3.2f * u, 2.4f * u,
                        {"win replay", "Next Level", &player::game_win_next_Clicked},
                        {"select level", "Select level", &player::ban_do_Clicked});
}

// Round loop
// --------------------------------------------------------------------------------------------------------

void player::update() {
    Engine& e = engine();
    gen_stone* builder = gen_stone::instances.get();
    if (!builder || !builder->gen_stone_finish)
        return;
    if (!gen_3_enemy_first) {
        gen_3_enemy_first = true;
        for (int i = 0; i < 3; ++i)
            f_gen_enemy();
    }
    if (wait_to_start == 1) {
        wait_to_start = 2;
        e.time().time_scale = 1.0f;
    }
    if (bat_tu_status) {
        if (GameObject* shield = go_bat_tu.get())
            shield->set_active(true);
        f_bat_tu();
    }
    if (move_kind != "no" || move_kind_wait != "no")
        f_move();
    if (shoot_status)
        shoot();

    const float dt = delta_time();
    if (so_luong_enemy > 0) {
        time_wait_gen_enemy += dt;
        if (time_wait_gen_enemy > time_gen_enemy) {
            time_wait_gen_enemy = 0.0f;
            f_gen_enemy();
            --so_luong_enemy;
            kit::set_text(enemy_txt, std::to_string(so_luong_enemy));
        }
    }
    if (a_khoa) {
        time_khoa += dt;
        if (time_khoa > max_time_khoa)
            a_khoa = false;
    }
    if (check_finish) {
        check_finish = false;
        std::erase_if(list_enemy, [](const Ref<GameObject>& r) { return !r.get() || r->is_destroyed(); });
        if (list_enemy.empty() && so_luong_enemy == 0)
            finish_status = true;
    }
    if (finish_status) {
        time_win += dt;
        if (time_win > 5.0f) {
            finish_status = false;
            ++level;
            if (pref_int(e, "level") < level)
                set_pref_int(e, "level", level);
            if (GameObject* b = go_game_win.get())
                b->set_active(true);
            e.time().time_scale = 0.0f;
        }
    }
    session::DontDestroy_manager* s = session_of(e);
    if (display_reward) {
        display_reward = false;
        if (!kit::RewardOffer{go_reward.get()}.offer(s && s->is_Reward_already))
            game_over = true;
    }
    if (game_over) {
        game_over = false;
        if (GameObject* b = go_game_over.get())
            b->set_active(true);
        e.time().time_scale = 0.0f;
        set_pref_int(e, "so_luong_sao", 0);
        set_pref_int(e, "sung", 0);
        set_pref_int(e, "thuyen", 0);
        set_pref_int(e, "life", 0);
    }
    if (s && kit::RewardOffer::take_payout(s->reward_desk()))
        restore_after_reward();
    if (GameObject* boat = go_thuyen.get())
        boat->set_active(a_thuyen);
}

void player::restore_after_reward() {
    ++life_int;
    kit::set_text(life_txt, std::to_string(life_int));
    engine().time().time_scale = 1.0f;
    shield_on(5.0f);
    game_object().set_position(kRespawn);
    bullet_direction = "U";
    game_object().set_rotation(0.0f);
    if (!eagle_is_shooted)
        return;
    eagle_is_shooted = false;
    if (gen_stone* builder = gen_stone::instances.get()) {
        builder->set_castle(art::tank::castle_brick, "brick-castle", true);
        if (GameObject* eagle = builder->go_eagle.get(); eagle && eagle->sprite())
            eagle->sprite()->index = art::tank::eagle;
    }
    for (const Ref<GameObject>& r : list_enemy) {
        GameObject* en = r.get();
        if (!en || en->is_destroyed())
            continue;
        Vec3 p = en->position();
        if (p.y < 5.0f)
            en->set_position(p.x < 13.0f ? Vec3{1.0f, 25.0f, 1.0f} : Vec3{25.0f, 25.0f, 1.0f});
    }
}

void player::f_gen_enemy() {
    Engine& e = engine();
    Vec3 at{12.0f * static_cast<float>(stt_gen_enemy) + 1.0f, 25.0f, 0.0f};
    if (GameObject* en =
            spawn(e, "Prefabs/enemy", std::to_string(e.random().range(0, 4)), at, group_enemy.get()))
        list_enemy.emplace_back(en);
    stt_gen_enemy = (stt_gen_enemy + 1) % 3;
}

// Controls
// -----------------------------------------------------------------------------------------------------------

void player::press_direction(const std::string& x) {
    if (wait_to_start == 0)
        wait_to_start = 1;
    press_status = true;
    if (move_kind == "no" || move_kind == opposite(x)) {
        if (bullet_direction != x)
            first_step = true;
        move_kind = x;
        move_kind_wait = "no";
        player_chuyen_huong();
    } else {
        move_kind_wait = x;
    }
}

void player::press_UP() {
    press_direction("U");
}
void player::press_Down() {
    press_direction("D");
}
void player::press_Left() {
    press_direction("L");
}
void player::press_Right() {
    press_direction("R");
}

void player::release_all() {
    move_kind_wait = "no";
    press_status = false;
}

void player::press_shooting() {
    if (wait_to_start == 0)
        wait_to_start = 1;
    shoot_status = true;
}

void player::release_shooting() {
    shoot_status = false;
}

void player::player_chuyen_huong() {
    if (move_kind == "no")
        return;
    bullet_direction = move_kind;
    game_object().set_rotation(rotation_of(move_kind));
}

void player::f_move() {
    const float dt = delta_time();
    GameObject& go = game_object();
    if (first_step) {
        time_first_step += dt;
        if (time_first_step > 0.1f) {
            first_step = false;
            time_first_step = 0.0f;
            // A short tap only turns the tank.
            if (!press_status) {
                move_kind_wait = "no";
                move_kind = "no";
            }
        }
        return;
    }
    const Vec3 p0 = go.position();
    const Vec2 dir = vector_of(move_kind);
    Vec3 p1 = move_towards(p0, Vec3{p0.x + dir.x, p0.y + dir.y, 0.0f}, speed * dt);
    if (blocked_by_tank(go, p0, p1, list_enemy))
        p1 = p0;
    const bool crossed = crossed_grid_line(p0, p1);
    if (move_kind_wait == "no") {
        if (!press_status && crossed) {
            go.set_position(round_xy(p1));
            move_kind = "no";
        } else {
            go.set_position(p1);
        }
    } else if (crossed) {
        go.set_position(round_xy(p1));
        move_kind = move_kind_wait;
        move_kind_wait = "no";
        player_chuyen_huong();
    } else {
        go.set_position(p1);
    }

    // The centre stays within 1 to 25 on both axes.
    Vec3 p = go.position();
    const bool off_x = keep_x_on_field(p);
    const bool off_y = keep_y_on_field(p);
    if (off_x || off_y) {
        go.set_position(p);
        if (move_kind_wait == "no")
            move_kind = "no";
    }
}

void player::shoot() {
    if (total_bullet >= max_bullet)
        return;
    time_bullet += delta_time();
    if (time_bullet > time_wait_next_bullet || total_bullet == 0) {
        engine().audio().play(audio_shoot);
        time_bullet = 0.0f;
        Vec3 p = game_object().position();
        spawn(engine(), "Prefabs/bullet", "bullet", Vec3{p.x, p.y, 0.0f});
    }
}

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
        const int sprite = bat_tu_sprite == 0 ? art::tank::shield_b : art::tank::shield_a;
        bat_tu_sprite = bat_tu_sprite == 0 ? 1 : 0;
        if (shield && shield->sprite())
            shield->sprite()->index = sprite;
    }
}

// Contacts
// -------------------------------------------------------------------------------------------------------

void player::on_contact_begin(GameObject& other) {
    const std::string name = other.name();
    const bool river = name == "river" && !a_thuyen;
    if (begins_with_br(name) || name == "stone" || river || name == "eagle") {
        const float c = (river || name == "eagle") ? 2.0f : 1.5f;
        const Vec3 o = other.position();
        Vec3 p = game_object().position();
        if (bullet_direction == "U")
            p.y = o.y - c;
        else if (bullet_direction == "D")
            p.y = o.y + c;
        else if (bullet_direction == "L")
            p.x = o.x + c;
        else if (bullet_direction == "R")
            p.x = o.x - c;
        game_object().set_position(p);
        const bool queued = move_kind_wait != "no";
        move_kind = move_kind_wait;
        move_kind_wait = "no";
        if (queued)
            player_chuyen_huong();
        return;
    }
    if (name.rfind("award_", 0) == 0) {
        pick_up(name);
        return;
    }
    if (name == "bullet_enemy" && !bat_tu_status)
        hit_by_enemy_shell();
}

void player::pick_up(const std::string& name) {
    Engine& e = engine();
    if (name == "award_battu") {
        shield_on(10.0f);
    } else if (name == "award_khoa") {
        a_khoa = true;
        time_khoa = 0.0f;
    } else if (name == "award_sung") {
        a_sung = true;
        set_pref_int(e, "sung", 1);
    } else if (name == "award_xeng") {
        a_xeng = true;
    } else if (name == "award_min") {
        for (const Ref<GameObject>& r : list_enemy) {
            GameObject* en = r.get();
            if (!en || en->is_destroyed())
                continue;
            spawn_boom(e, en->position(), "boom_sound");
            e.destroy(*en);
        }
        list_enemy.clear();
        check_finish = true;
    } else if (name == "award_mang") {
        ++life_int;
        kit::set_text(life_txt, std::to_string(life_int));
        set_pref_int(e, "life", life_int);
    } else if (name == "award_thuyen") {
        a_thuyen = true;
        set_pref_int(e, "thuyen", 1);
        if (GameObject* boat = go_thuyen.get())
            boat->set_active(true);
    } else if (name == "award_sao") {
        if (so_luong_sao <= 2) {
            ++so_luong_sao;
            max_bullet = so_luong_sao + 1;
            if (SpriteRenderer* sr = game_object().sprite())
                sr->index = so_luong_sao;
            set_pref_int(e, "so_luong_sao", so_luong_sao);
        }
    }
}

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
        set_pref_int(e, "thuyen", 0);
        set_pref_int(e, "sung", 0);
        set_pref_int(e, "so_luong_sao", so_luong_sao);
        return;
    }
    life_int = std::max(life_int - 1, 0);
    set_pref_int(e, "life", life_int);
    set_pref_int(e, "thuyen", 0);
    set_pref_int(e, "sung", 0);
    set_pref_int(e, "so_luong_sao", 0);
    kit::set_text(life_txt, std::to_string(life_int));
    bullet_direction = "U";
    game_object().set_rotation(0.0f);
    if (life_int == 0) {
        display_reward = true;
        e.time().time_scale = 0.0f;
        return;
    }
    shield_on(5.0f);
    spawn_boom(e, game_object().position(), "");
    game_object().set_position(kRespawn);
}

// Buttons
// --------------------------------------------------------------------------------------------------------

void player::sound_on_off() {
    Engine& e = engine();
    kit::apply_sound(e, go_sound.get(), list_sprite_ele, session::flip_pref_switch(e, "sound"));
}

void player::pause_clicked() {
    kit::open_pause(engine(), pause_board.get());
}

void player::play_continue() {
    kit::close_pause(engine(), pause_board.get());
}

void player::game_over_replay_Clicked() {
    engine().load_scene("Bando_Play");
}
void player::ban_do_Clicked() {
    engine().load_scene("Bando_Menu");
}
void player::f_home() {
    engine().load_scene("home");
}

void player::game_win_next_Clicked() {
    if (session::DontDestroy_manager* s = session_of(engine()))
        ++s->level;
    engine().load_scene("Bando_Play");
}

void player::reward_ok_Clicked() {
    const kit::RewardOffer offer{go_reward.get()};
    if (session::DontDestroy_manager* s = session_of(engine()))
        offer.accept(s->reward_desk());
    else
        offer.close();
}

void player::reward_cancel_Clicked() {
    kit::RewardOffer{go_reward.get()}.close();
    kit::show(go_game_over, true);
}

kit::PadSize player::pad_size() const {
    const float half_free = joystick_free / 2.0f;
    return {std::min(0.2f * hei, half_free), std::max(0.4f * hei, half_free), 0.01f * hei};
}

void player::zoom_big() {
    if (pad_size().grow(x_root))
        resize_joystick();
}

void player::zoom_small() {
    if (pad_size().shrink(x_root))
        resize_joystick();
}

void player::resize_joystick() {
    layout_pad();
    set_pref_real(engine(), "x_root", x_root);
}

// State
// --------------------------------------------------------------------------------------------------------

using session::name_or_null;

void player::write_state(nlohmann::json& out) const {
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
    out["rows"] = rows;
    out["cols"] = cols;
    out["speed"] = speed;
    out["move_kind"] = move_kind;
    out["move_kind_wait"] = move_kind_wait;
    out["bullet_direction"] = bullet_direction;
    out["press_status"] = press_status;
    out["first_step"] = first_step;
    out["time_first_step"] = time_first_step;
    out["shoot_status"] = shoot_status;
    out["total_bullet"] = total_bullet;
    out["max_bullet"] = max_bullet;
    out["time_bullet"] = time_bullet;
    out["time_wait_next_bullet"] = time_wait_next_bullet;
    out["audio_shoot"] = audio_shoot;
    out["so_luong_sao"] = so_luong_sao;
    out["a_sung"] = a_sung;
    out["a_thuyen"] = a_thuyen;
    out["go_thuyen"] = name_or_null(go_thuyen);
    out["bat_tu_status"] = bat_tu_status;
    out["time_bat_tu"] = time_bat_tu;
    out["max_time_bat_tu"] = max_time_bat_tu;
    out["time_bat_tu_tmp"] = time_bat_tu_tmp;
    out["bat_tu_sprite"] = bat_tu_sprite;
    out["go_bat_tu"] = name_or_null(go_bat_tu);
    out["a_khoa"] = a_khoa;
    out["time_khoa"] = time_khoa;
    out["max_time_khoa"] = max_time_khoa;
    out["a_xeng"] = a_xeng;
    out["life_int"] = life_int;
    out["shoot_grass"] = shoot_grass;
    out["wait_to_start"] = wait_to_start;
    out["new_award"] = new_award;
    out["go_award"] = name_or_null(go_award);
    out["level"] = level;
    out["hei"] = hei;
    out["wid"] = wid;
    out["m_orth"] = m_orth;
    out["joystick_free"] = joystick_free;
    out["x_root"] = x_root;
    out["left"] = name_or_null(left);
    out["right"] = name_or_null(right);
    out["up"] = name_or_null(up);
    out["down"] = name_or_null(down);
    out["go_sound"] = name_or_null(go_sound);
    out["pause_board"] = name_or_null(pause_board);
    out["enemy_txt"] = name_or_null(enemy_txt);
    out["life_txt"] = name_or_null(life_txt);
    out["level_txt"] = name_or_null(level_txt);
    out["go_reward"] = name_or_null(go_reward);
    out["go_game_over"] = name_or_null(go_game_over);
    out["go_game_win"] = name_or_null(go_game_win);
    out["list_sprite_ele"] = list_sprite_ele;
    nlohmann::json enemies = nlohmann::json::array();
    for (const Ref<GameObject>& r : list_enemy) {
        if (const GameObject* o = r.get()) {
            Vec3 q = o->position();
            enemies.push_back({{"name", o->name()}, {"x", q.x}, {"y", q.y}});
        }
    }
    out["list_enemy"] = enemies;
    out["group_enemy"] = name_or_null(group_enemy);
    out["so_luong_enemy"] = so_luong_enemy;
    out["total_enemy"] = total_enemy;
    out["stt_gen_enemy"] = stt_gen_enemy;
    out["time_gen_enemy"] = time_gen_enemy;
    out["time_wait_gen_enemy"] = time_wait_gen_enemy;
    out["gen_3_enemy_first"] = gen_3_enemy_first;
    out["check_finish"] = check_finish;
    out["finish_status"] = finish_status;
    out["time_win"] = time_win;
    out["display_reward"] = display_reward;
    out["game_over"] = game_over;
    out["eagle_is_shooted"] = eagle_is_shooted;
}

}  // namespace kb::tank
