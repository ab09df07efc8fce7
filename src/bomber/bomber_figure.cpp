/*
 * Carries a bomber figure through its frames: presses become walking, timers end the states that
 * events began, and a bomb or a death changes both the figure and the round. bomber_steps runs the
 * timed steps in a fixed order, while a walking frame ends in finish_walk, which picks the
 * animation and settles the position. put_bomb and die do not wait for anything; they set flags
 * whose timers later frames count up. The tile bank and the RoundState are shared with the rest of
 * the game, and the methods taking a round accept a null one.
 */
#include "bomber/bomber_figure.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/round_state.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::bomber {

std::string_view FigureLook::walk(Dir d) const {
    switch (d) {
        case Dir::up:
            return up;
        case Dir::down:
            return down;
        case Dir::left:
            return left;
        case Dir::right:
            return right;
    }
    // Reached for a value other than the four cases, so a caller still gets an animation name.
    return stand;
}

Vec3 BomberFigure::position_of(const GameObject& self) {
    return self.position();
}

void BomberFigure::move_to(GameObject& self, Vec3 p) {
    self.set_position(p);
}

void BomberFigure::play(GameObject& self, std::string_view animation) {
    if (Animator* a = self.animator())
        a->play(std::string(animation));
}

void BomberFigure::press(Dir d) {
    if (!takes_directions())
        return;
    // The shield's 2 s count runs from this flag, so a press refused above leaves the shield
    // untouched.
    move_bat_tu = true;
    walker.press(d);
}

void BomberFigure::bomb_grace_step(float dt) {
    if (!dat_bom_status)
        return;
    time_di_xuyen_bom += dt;
    if (time_di_xuyen_bom > 0.3f) {
        dat_bom_status = false;
        time_di_xuyen_bom = 0.0f;
        // Going back to the stored value instead of 0 keeps walk-through for a figure that owns
        // the power-up.
        di_xuyen = di_xuyen_store;
    }
}

void BomberFigure::death_step(float dt, GameObject& self, const FigureLook& look) {
    if (!die_staus)
        return;
    time_die += dt;
    if (time_die > 0.7f) {
        // Until this flag drops, finish_walk and stand_when_lost hold back the standing animation
        // so that it does not cut the death short.
        die_staus = false;
        time_die = 0.0f;
        play(self, look.stand);
    }
}

void BomberFigure::start_clock_step(float dt) {
    if (!(wait_2s_to_start > 2.0f))
        wait_2s_to_start += dt;
}

void BomberFigure::sound_step(Engine& engine) {
    if (!boom_sound_status)
        return;
    // Cleared before playing, so several explosions that set the flag before this step give a
    // single sound.
    boom_sound_status = false;
    engine.audio().play(boom_sound);
}

void BomberFigure::shield_step(float dt) {
    if (!bat_tu_status)
        return;
    bat_tu_time += dt;
    // die zeroes this counter, so after a death the figure is held for 0.7 s and then walks while
    // still shielded.
    if (bat_tu_time > 0.7f) {
        change_image = 3;
        can_move = true;
    }
    // Without a counted press this timer stands still and the shield stays up. A press counted 0.5
    // s after a death ends the shield about 2.5 s after that death.
    if (move_bat_tu) {
        bat_tu_time_move += dt;
        if (bat_tu_time_move > 2.0f) {
            bat_tu_time_move = 0.0f;
            bat_tu_status = false;
            player_dying = false;
        }
    }
}

void BomberFigure::sprite_step(GameObject& self) {
    // die requests picture 1 and zeroes bat_tu_time, so on a frame shorter than 0.7 s shield_step
    // does not overwrite the request with 3 before it is shown. Value 2 means the hit picture is
    // on and nothing is pending.
    if (change_image == 3) {
        self.add_sprite(new_Sprites, art::invincible_sprite);
        change_image = 0;
    } else if (change_image == 1) {
        self.add_sprite(ballsSprites, art::hit_sprite);
        change_image = 2;
    }
}

void BomberFigure::gate_step() {
    // The count must be exactly 0, and status_gate ends the search for good once a gate was found.
    if (enemy_remain != 0 || status_gate || !tileBank)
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

// shield_step comes before sprite_step so that a picture it requests appears in the same frame,
// and the start clock advances before the release test reads it.
void BomberFigure::bomber_steps(Engine& engine, GameObject& self, float dt, const FigureLook& look,
                                RoundState* round) {
    bomb_grace_step(dt);
    death_step(dt, self, look);
    start_clock_step(dt);
    sound_step(engine);
    shield_step(dt);
    sprite_step(self);
    gate_step();
    pointer_release_step(engine, round);
}

void BomberFigure::pointer_release_step(Engine& engine, RoundState* round) {
    const PointerState& pointer = engine.input().primary();
    if (pointer.released)
        release_test(engine.screen_to_world(pointer.position), round);
}

void BomberFigure::release_test(std::optional<Vec2> world_point, RoundState* round) {
    if (!(wait_2s_to_start >= 2.0f) || !move_bat_tu)
        return;
    // A missing point counts as a release on the pad. A touch ending at (9, 7) stops the walk,
    // while one at (12, 7) leaves it going.
    if (!world_point || (world_point->x < 10.0f && world_point->y < 8.0f))
        walker.press_status = false;
    // Any release that passes the first test starts the round, wherever it ended.
    if (round && !round->start_game)
        round->start_game = true;
}

bool BomberFigure::stand_when_lost(GameObject& self, const RoundState* round, const FigureLook& look) {
    if (round == nullptr || !round->time_up)
        return false;
    if (!die_staus)
        play(self, look.stand);
    return true;
}

void BomberFigure::finish_walk(GameObject& self, std::optional<Dir> dir, const FigureLook& look) {
    if (dir)
        play(self, look.walk(*dir));
    // Runs after the walking animation was chosen and overrides it when no direction is left or
    // movement is blocked.
    if ((!walker.any_direction() || !can_move) && !die_staus)
        play(self, look.stand);
    self.set_position(walker.settle(self.position()));
}

bool BomberFigure::may_enter(int c, int r) const {
    if (!tileBank)
        return false;
    return tile::bomber_may_enter(tile_at(*tileBank, c, r), di_xuyen == 1);
}

std::optional<std::pair<int, int>> BomberFigure::put_bomb(Engine& engine, const GameObject& self,
                                                          RoundState* round) {
    if (!tileBank)
        return std::nullopt;
    const Vec3 p = self.position();
    // Halves go to the even cell: x 2.5 gives column 2 and x 3.5 gives column 4.
    const int c = round_half_even(p.x);
    const int r = round_half_even(p.y);
    GameObject* t = tile_at(*tileBank, c, r);
    // An active tile means the cell is occupied; a cell outside the field has no tile and is
    // refused as well.
    if (t == nullptr || t->active_self())
        return std::nullopt;
    if (round == nullptr) {
        engine.log().write("bomber figure: no round manager; no bomb");
        return std::nullopt;
    }
    bomb_max = round->bom_max;
    if (round->bomb_count >= bomb_max)
        return std::nullopt;
    engine.instantiate(bomb_ani, Vec3{static_cast<float>(c), static_cast<float>(r), 1.0f}, 0.0f);
    round->bomb_count += 1;
    engine.audio().play(dat_bom_sound);
    // Walk-through is lent for the grace time, and di_xuyen_store stays as it was so that
    // bomb_grace_step can take the loan back.
    di_xuyen = 1;
    dat_bom_status = true;
    return std::pair{c, r};
}

void BomberFigure::reset_power_ups(Engine& engine, RoundState* round) {
    session::set_pref_real(engine, session::keys::kSpeed, 3.0f);
    session::set_pref_int(engine, session::keys::kDiXuyen, 0);
    session::set_pref_int(engine, session::keys::kBomMax, 2);
    session::set_pref_int(engine, session::keys::kBomDai, 1);
    // The stored speed is the plain 3, while the running figure gets the level's share too: level
    // 10 gives 3.3.
    speed = 0.03f * static_cast<float>(level) + 3.0f;
    if (round) {
        round->bom_dai = 1;
        round->bom_max = 2;
    }
    di_xuyen = 0;
    // The stored value must go as well, or the end of a bomb's grace time would bring walk-through
    // back.
    di_xuyen_store = 0;
}

void BomberFigure::die(Engine& engine, GameObject& self, RoundState* round, const FigureLook& look) {
    reset_power_ups(engine, round);
    can_move = false;
    player_dying = true;
    // Without a session no life is taken, but the death still plays out and the shield still
    // starts.
    if (session::DontDestroy_manager* session = session::session_of(engine, "bomber")) {
        session->life_left -= 1;
        if (round)
            round->show_lives(session->life_left);
    }
    die_staus = true;
    play(self, look.die);
    // Both timers restart together with the flags below, so the new shield gets its full length
    // and waits for a fresh press.
    bat_tu_time = 0.0f;
    bat_tu_time_move = 0.0f;
    change_image = 1;
    bat_tu_status = true;
    move_bat_tu = false;
}

void BomberFigure::write_figure_state(const GameObject& self, nlohmann::json& out) const {
    out["tileBank"] = tileBank ? static_cast<int>(tileBank->size()) : 0;
    KB_STATE_FIELDS(out, level, speed, bom_max, bom_dai, bomb_max, enemy_remain, status_gate, level_pass,
                    di_xuyen, di_xuyen_store, dat_bom_status, time_di_xuyen_bom, walker.move_up,
                    walker.move_down, walker.move_left, walker.move_right, walker.move_status,
                    walker.move_up_wait, walker.move_down_wait, walker.move_left_wait, walker.move_right_wait,
                    walker.wait_change_status, walker.press_status, walker.frame_time, can_move,
                    bat_tu_status, bat_tu_time, bat_tu_time_move, move_bat_tu, die_staus, time_die,
                    player_dying, change_image, wait_2s_to_start, boom_sound_status, bomb_ani, dat_bom_sound,
                    boom_sound, man_woman, ballsSprites, new_Sprites);
    const Vec3 p = self.position();
    out["position"] = {p.x, p.y, p.z};
}

}  // namespace kb::bomber
