/*
 * Drives the player's bomber by leaving the general rules to the shared figure functions and
 * keeping what belongs to this round. `start` loads the level, the speed and the stored power-ups
 * into the figure and the round manager. `update` then runs the figure's steps and walks it unless
 * the round is lost. Contacts lead to passing the level or to dying, and the manager's `time_up`
 * switches off directions, bombs and contacts alike.
 */
#include "bomber/bomber_play_new.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/bomber_gen_stone.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::bomber {

void bomber_play_new::awake() {
    _MakeInstance();
}

GamePlay_manager_bomb_new* bomber_play_new::manager() const {
    return GamePlay_manager_bomb_new::instances.get();
}

namespace {

/// The bomber's one skin.
constexpr FigureLook kLook{art::anim_stand, art::anim_up,    art::anim_down,
                           art::anim_left,  art::anim_right, art::anim_die};

}  // namespace

void bomber_play_new::start() {
    session::DontDestroy_manager* session = session::session_of(engine(), "bomber_play_new");
    if (session)
        session->kind_game = "bomber";
    man_woman = 1;
    // The scene divides the picture and collider sizes by 3.6, so this scale brings them back to
    // 0.9 and 0.6 world units.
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

    // Level 1 gives 2.52 and level 50 gives 3.5; the cap of 6 is reached at level 175.
    speed = std::min(0.02f * static_cast<float>(level) + 2.5f, 6.0f);

    di_xuyen = session::pref_int(engine(), session::keys::kDiXuyen);
    bom_max = session::pref_int(engine(), session::keys::kBomMax);
    bom_dai = session::pref_int(engine(), session::keys::kBomDai);
    if (GamePlay_manager_bomb_new* m = manager()) {
        m->bom_dai = bom_dai;
        m->bom_max = bom_max;
    }
    // A second copy beside the live value; picking up this power-up sets both.
    di_xuyen_store = di_xuyen;
}

// Without a manager the answer is false, so directions are still taken and `DatBomb` still goes
// ahead.
bool bomber_play_new::round_lost_by_time() const {
    const GamePlay_manager_bomb_new* m = manager();
    return m && m->time_up;
}

void bomber_play_new::release_direction() {
    release_test(std::nullopt, manager());
}

void bomber_play_new::update() {
    const float dt = delta_time();
    GameObject& self = game_object();
    // Runs before the lost check, so the figure's own steps go on after the clock has run out.
    bomber_steps(engine(), self, dt, kLook, manager());
    // A round lost by time leaves the bomber standing where it is.
    if (stand_when_lost(self, manager(), kLook))
        return;
    walk_step(self, dt, kLook, [this](int c, int r) { return may_enter(c, r); });
}

void bomber_play_new::DatBomb() {
    if (!round_lost_by_time())
        put_bomb(engine(), game_object(), manager());
}

void bomber_play_new::on_contact_begin(GameObject& other) {
    GamePlay_manager_bomb_new* m = manager();
    // Once the clock has run out nothing the bomber meets counts: no gate passed, no life lost.
    if (m == nullptr || !m->start_game || m->time_up)
        return;
    session::DontDestroy_manager* session = session::session_of(engine(), "bomber_play_new");
    if (other.name() == tile::gate_open && status_gate) {
        const int level_bomb = session ? session->level_bomb : level;
        // The stored level rises only when the passed one reaches it: with 3 stored, passing 3
        // stores 4, while replaying 2 changes nothing.
        if (level_bomb >= session::pref_int(engine(), session::keys::kMaxLevelBomb))
            session::set_pref_int(engine(), session::keys::kMaxLevelBomb, level_bomb + 1);
        level_pass = true;
        m->pass_level = true;
    }
    if ((other.tag() == "explo" || other.tag() == "enemy") && !bat_tu_status)
        die(engine(), game_object(), m, kLook);
}

void bomber_play_new::_player_SetDefault() {
    reset_power_ups(engine(), manager());
}

void bomber_play_new::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_figure_state(game_object(), out);
}

}  // namespace kb::bomber
