/*
 * Drives the classic player: `start` loads level, speed and power-ups, `update` advances bombs and
 * walking, and contacts decide between passing the level and dying. The rules themselves come from
 * BomberFigure; this class chooses when they apply and passes results to the manager. The manager
 * must start first, since it raises the stored power-ups that `start` reads.
 */
#include "maze/player_action.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "maze/gameplay_manager.h"
#include "maze/gen_stone_new.h"
#include "maze/maze_art.h"
#include "maze/maze_progress.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::maze {

using bomber::Dir;

// Looked up on every call and possibly null, so callers test the result.
GamePlay_manager* player_action::manager() const {
    return GamePlay_manager::instances.get();
}

void player_action::start() {
    session::DontDestroy_manager* session = session::session_of(engine(), "player_action");
    man_woman = 1;
    game_object().local_scale = {art::skin_scale(1), art::skin_scale(1), 1.0f};
    status_gate = false;
    can_move = true;
    level = session ? session->level : 1;
    ballsSprites = std::string(bomber::art::main_sheet);
    new_Sprites = std::string(bomber::art::chara_sheet);
    if (gen_stone_new* gen = gen_stone_new::instances.get())
        tileBank = gen->tileBank;
    else
        engine().log().write("player_action: no gen_stone_new in the scene");
    // Level 10 gives 2.7; the cap of 6 is reached at level 175.
    speed = std::min(0.02f * static_cast<float>(level) + 2.5f, 6.0f);

    di_xuyen = session::pref_int(engine(), session::keys::kDiXuyen);
    bom_max = session::pref_int(engine(), session::keys::kBomMax);
    bom_dai = session::pref_int(engine(), session::keys::kBomDai);
    // The manager gets copies, so its values match the player's from the start.
    if (GamePlay_manager* m = manager()) {
        m->bom_dai = bom_dai;
        m->bom_max = bom_max;
    }
    di_xuyen_store = di_xuyen;
    player_pos = game_object().position();
}

// Without a manager there is no board or freeze to respect, so directions are accepted.
bool player_action::takes_directions() const {
    const GamePlay_manager* m = manager();
    return !m || m->takes_input();
}

void player_action::release_direction() {
    release_test(std::nullopt, manager());
}

std::optional<Dir> player_action::walking() const {
    return walker.walking();
}

void player_action::update() {
    const float dt = delta_time();
    GameObject& self = game_object();
    // Read before walk_step moves the figure; while `can_move` is off the last position stays.
    if (can_move)
        player_pos = self.position();
    const bomber::FigureLook& look = art::look_of(man_woman);
    // Runs ahead of the lost-round test, so this step continues after time has run out while
    // walking stops.
    bomber_steps(engine(), self, dt, look, manager());
    // A round lost by time leaves the player standing where it is.
    if (stand_when_lost(self, manager(), look))
        return;
    walk_step(self, dt, look, [this](int c, int r) { return may_enter(c, r); });
}

void player_action::take_skin(int skin) {
    man_woman = skin;
    const float s = art::skin_scale(skin);
    game_object().local_scale = {s, s, 1.0f};
    // The contact box keeps its size in the world whatever the skin's scale.
    if (Collider* box = game_object().collider())
        box->size = {0.6f / s, 0.6f / s};
    play(game_object(), art::skin_stand(skin));
}

void player_action::DatBomb() {
    GamePlay_manager* m = manager();
    if (m && !m->takes_input())
        return;
    // The cell is empty when no bomb was laid, and then the companion lays none either. With
    // `rows` at 10, a bomb on (3, 2) is mirrored to (3, 8).
    const auto cell = put_bomb(engine(), game_object(), m);
    if (cell && m && m->player_team_status) {
        // The companion's bomb lies on the mirror cell across the field's middle row.
        engine().instantiate(
            bomb_ani_team,
            Vec3{static_cast<float>(cell->first), static_cast<float>(rows - cell->second), 1.0f}, 0.0f);
    }
}

void player_action::on_contact_begin(GameObject& other) {
    GamePlay_manager* m = manager();
    // Once the clock has run out nothing the player meets counts.
    if (m == nullptr || !m->start_game || m->time_up)
        return;
    // `level_pass` makes the gate count once, even if the player touches it again.
    if (other.name() == bomber::tile::gate_open && status_gate && !level_pass) {
        // The session's level rises before `pass_level` is set, so the manager reacts with the new
        // level in place.
        pass_level_once(engine());
        level_pass = true;
        m->pass_level = true;
    }
    // While `bat_tu_status` is set, flames and enemies have no effect here.
    if ((other.tag() == "explo" || other.tag() == "enemy") && !bat_tu_status) {
        m->chaos_status = true;
        die(engine(), game_object(), m, art::look_of(man_woman));
    }
}

void player_action::_player_SetDefault() {
    reset_power_ups(engine(), manager());
}

void player_action::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_figure_state(game_object(), out);
    KB_STATE_FIELDS(out, player_pos, bomb_ani_team);
}

}  // namespace kb::maze
