#include "bomber/bomber_play_new.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/bomber_gen_stone.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "bomber/store.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "session/dont_destroy_manager.h"

namespace kb::bomber {

void bomber_play_new::awake() {
    _MakeInstance();
}

GamePlay_manager_bomb_new* bomber_play_new::manager() const {
    return GamePlay_manager_bomb_new::instances.get();
}

void bomber_play_new::play(std::string_view animation) {
    if (Animator* a = game_object().animator())
        a->play(std::string(animation));
}

void bomber_play_new::start() {
    session::DontDestroy_manager* session = session_object(engine(), "bomber_play_new");
    if (session)
        session->kind_game = "bomber";
    man_woman = 1;
    game_object().local_scale = {3.6f, 3.6f, 1.0f};

    status_gate = false;
    can_move = true;
    level = session ? session->level_bomb : 1;
    ballsSprites = std::string(art::main_sheet);
    new_Sprites = std::string(art::chara_sheet);
    if (bomber_gen_stone* gen = bomber_gen_stone::instances.get())
        tileBank = gen->tileBank;
    else
        engine().log().write("bomber_play_new: no bomber_gen_stone in the scene");

    speed = std::min(0.02f * static_cast<float>(level) + 2.5f, 6.0f);

    Store store(engine());
    di_xuyen = store.get_int("di_xuyen");
    bom_max = store.get_int("bom_max");
    bom_dai = store.get_int("bom_dai");
    if (GamePlay_manager_bomb_new* m = manager()) {
        m->bom_dai = bom_dai;
        m->bom_max = bom_max;
    }
    di_xuyen_store = di_xuyen;
}

bool bomber_play_new::round_lost_by_time() const {
    const GamePlay_manager_bomb_new* m = manager();
    return m && m->time_up;
}

void bomber_play_new::press(Dir d) {
    if (round_lost_by_time())
        return;
    move_bat_tu = true;
    walker.press(d);
}

bool bomber_play_new::may_enter(int c, int r) const {
    if (!tileBank)
        return false;
    return tile::bomber_may_enter(tile_at(*tileBank, c, r), di_xuyen == 1);
}

void bomber_play_new::update() {
    const float dt = delta_time();

    // Grace after a bomb: the bomber may step back off it.
    if (dat_bom_status) {
        time_di_xuyen_bom += dt;
        if (time_di_xuyen_bom > 0.3f) {
            dat_bom_status = false;
            time_di_xuyen_bom = 0.0f;
            di_xuyen = di_xuyen_store;
        }
    }
    if (die_staus) {
        time_die += dt;
        if (time_die > 0.7f) {
            die_staus = false;
            time_die = 0.0f;
            play(art::anim_stand);
        }
    }
    if (!(wait_2s_to_start > 2.0f))
        wait_2s_to_start += dt;
    if (boom_sound_status) {
        boom_sound_status = false;
        engine().audio().play(boom_sound);
    }
    if (bat_tu_status) {
        bat_tu_time += dt;
        if (bat_tu_time > 0.7f) {
            change_image = 3;
            can_move = true;
        }
        if (move_bat_tu) {
            bat_tu_time_move += dt;
            if (bat_tu_time_move > 2.0f) {
                bat_tu_time_move = 0.0f;
                bat_tu_status = false;
                player_dying = false;
            }
        }
    }
    if (change_image == 3) {
        game_object().add_sprite(new_Sprites, art::invincible_sprite);
        change_image = 0;
    } else if (change_image == 1) {
        game_object().add_sprite(ballsSprites, art::hit_sprite);
        change_image = 2;
    }
    if (enemy_remain == 0 && !status_gate)
        open_gate();

    const PointerState& pointer = engine().input().primary();
    if (pointer.released)
        release_test(engine().screen_to_world(pointer.position));

    // A round lost by time leaves the bomber standing where it is.
    if (round_lost_by_time()) {
        if (!die_staus)
            play(art::anim_stand);
        return;
    }
    walk();
}

void bomber_play_new::open_gate() {
    if (!tileBank)
        return;
    const TileBank& bank = *tileBank;
    const int end = std::min<int>(grid::last_row_start, static_cast<int>(bank.size()));
    for (int i = 0; i < end; ++i) {
        GameObject* t = bank[static_cast<std::size_t>(i)];
        if (t->name() == tile::gate_closed || t->name() == tile::gate) {
            t->set_name(std::string(tile::gate_open));
            t->add_sprite(std::string(art::main_sheet), art::gate_sprite);
            t->local_scale = {6.0f, 6.0f, 1.0f};
            t->set_active(true);
            status_gate = true;
            return;
        }
    }
}

void bomber_play_new::release_test(std::optional<Vec2> world_point) {
    if (!(wait_2s_to_start >= 2.0f) || !move_bat_tu)
        return;
    if (!world_point || (world_point->x < 10.0f && world_point->y < 8.0f))
        walker.press_status = false;
    if (GamePlay_manager_bomb_new* m = manager(); m && !m->start_game)
        m->start_game = true;
}

void bomber_play_new::walk() {
    GameObject& self = game_object();
    if (can_move) {
        GridWalker::Step step = walker.walk(self.position(), speed, delta_time(),
                                            [this](int c, int r) { return may_enter(c, r); });
        if (step.dir)
            play(art::walk_animation(*step.dir));
        self.set_position(step.position);
    }
    if ((!walker.any_direction() || !can_move) && !die_staus)
        play(art::anim_stand);
    self.set_position(walker.settle(self.position()));
}

void bomber_play_new::DatBomb() {
    if (!tileBank || round_lost_by_time())
        return;
    const Vec3 p = game_object().position();
    const int c = round_half_even(p.x);
    const int r = round_half_even(p.y);
    GameObject* t = tile_at(*tileBank, c, r);
    if (t == nullptr || t->active_self())
        return;
    GamePlay_manager_bomb_new* m = manager();
    if (m == nullptr) {
        engine().log().write("bomber_play_new: no GamePlay_manager_bomb_new; no bomb");
        return;
    }
    bomb_max = m->bom_max;
    if (m->bomb_count >= bomb_max)
        return;
    engine().instantiate(bomb_ani, Vec3{static_cast<float>(c), static_cast<float>(r), 1.0f}, 0.0f);
    m->bomb_count += 1;
    engine().audio().play(dat_bom_sound);
    di_xuyen = 1;
    dat_bom_status = true;
}

void bomber_play_new::on_contact_begin(GameObject& other) {
    GamePlay_manager_bomb_new* m = manager();
    // Once the clock has run out nothing the bomber meets counts: no gate passed, no life lost.
    if (m == nullptr || !m->start_game || m->time_up)
        return;
    session::DontDestroy_manager* session = session::DontDestroy_manager::instances.get();
    if (other.name() == tile::gate_open && status_gate) {
        Store store(engine());
        const int level_bomb = session ? session->level_bomb : level;
        if (level_bomb >= store.get_int("max_level_bomb"))
            store.set_int("max_level_bomb", level_bomb + 1);
        level_pass = true;
        m->pass_level = true;
    }
    if ((other.tag() == "explo" || other.tag() == "enemy") && !bat_tu_status) {
        _player_SetDefault();
        can_move = false;
        player_dying = true;
        if (session) {
            session->life_left -= 1;
            m->show_lives(session->life_left);
        }
        die_staus = true;
        play(art::anim_die);
        bat_tu_time = 0.0f;
        bat_tu_time_move = 0.0f;
        change_image = 1;
        bat_tu_status = true;
        move_bat_tu = false;
    }
}

void bomber_play_new::_player_SetDefault() {
    Store store(engine());
    store.set_real("speed", 3.0f);
    store.set_int("di_xuyen", 0);
    store.set_int("bom_max", 2);
    store.set_int("bom_dai", 1);
    speed = 0.03f * static_cast<float>(level) + 3.0f;
    if (GamePlay_manager_bomb_new* m = manager()) {
        m->bom_dai = 1;
        m->bom_max = 2;
    }
    di_xuyen = 0;
    di_xuyen_store = 0;
}

void bomber_play_new::write_state(nlohmann::json& out) const {
    out["rows"] = rows;
    out["cols"] = cols;
    out["tileBank"] = tileBank ? static_cast<int>(tileBank->size()) : 0;
    out["level"] = level;
    out["speed"] = speed;
    out["bom_max"] = bom_max;
    out["bom_dai"] = bom_dai;
    out["bomb_max"] = bomb_max;
    out["enemy_remain"] = enemy_remain;
    out["status_gate"] = status_gate;
    out["level_pass"] = level_pass;
    out["di_xuyen"] = di_xuyen;
    out["di_xuyen_store"] = di_xuyen_store;
    out["dat_bom_status"] = dat_bom_status;
    out["time_di_xuyen_bom"] = time_di_xuyen_bom;
    out["move_up"] = walker.move_up;
    out["move_down"] = walker.move_down;
    out["move_left"] = walker.move_left;
    out["move_right"] = walker.move_right;
    out["move_status"] = walker.move_status;
    out["move_up_wait"] = walker.move_up_wait;
    out["move_down_wait"] = walker.move_down_wait;
    out["move_left_wait"] = walker.move_left_wait;
    out["move_right_wait"] = walker.move_right_wait;
    out["wait_change_status"] = walker.wait_change_status;
    out["press_status"] = walker.press_status;
    out["frame_time"] = walker.frame_time;
    out["can_move"] = can_move;
    out["bat_tu_status"] = bat_tu_status;
    out["bat_tu_time"] = bat_tu_time;
    out["bat_tu_time_move"] = bat_tu_time_move;
    out["move_bat_tu"] = move_bat_tu;
    out["die_staus"] = die_staus;
    out["time_die"] = time_die;
    out["player_dying"] = player_dying;
    out["change_image"] = change_image;
    out["wait_2s_to_start"] = wait_2s_to_start;
    out["boom_sound_status"] = boom_sound_status;
    out["bomb_ani"] = bomb_ani;
    out["dat_bom_sound"] = dat_bom_sound;
    out["boom_sound"] = boom_sound;
    out["man_woman"] = man_woman;
    out["ballsSprites"] = ballsSprites;
    out["new_Sprites"] = new_Sprites;
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
}

}  // namespace kb::bomber
