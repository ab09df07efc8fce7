/*
 * Drives the local figure of a match and hands its doings to the network channels. start() takes
 * the level and the message prefix from the session; after that update() runs the frame in a fixed
 * order: result timer, outgoing state, outgoing events, then walking. DatBomb() and
 * on_contact_begin() send nothing themselves: they put items into `events`, which update() passes
 * to the event channel. A death is likewise a flag set on contact and read by later frames, where
 * it feeds the timer, the state message and the stop of all movement.
 */
#include "battle/match/real_round/player_1_action.h"

#include <nlohmann/json.hpp>

#include "battle/exchange/battle_messages.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/battle_figure.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/match_round.h"
#include "battle/match/real_round/player_1_enemy.h"
#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::battle {

namespace {

constexpr bomber::FigureLook kLook{"MainGame_95 (1)", "MainGame_85", "MainGame_87",
                                   "MainGame_94",     "MainGame_78", "MainGame_48"};

}  // namespace

void player_1_action::start() {
    Engine& e = engine();
    GameObject& self = game_object();
    self.local_scale = {6.3f, 6.3f, 1.0f};
    session::DontDestroy_manager* session = session::session_of(e, "player_1_action");
    level = session ? session->level_multi : 0;
    if (session)
        prefix_ = session->filename_multi;
    can_move = true;
    // Nothing harms player 1 before the first death, and its shield rules do not apply in a battle.
    bat_tu_status = false;
    // Level 0 starts at 3.0 cells per second, level 5 at 4.0. Without a session the level is 0 and
    // `prefix_` stays as it was.
    speed = 3.0f + 0.2f * static_cast<float>(level);
    di_xuyen = di_xuyen_store = 0;
    bomb_ani = std::string(path::bomb);
    dat_bom_sound = std::string(bomber::art::sound_put_bomb);
    boom_sound = std::string(bomber::art::sound_boom);
    player_pos = self.position();
}

// False without a running match, before its start and after its finish. Callers that use the match
// pointer afterwards rely on the first of these.
bool player_1_action::playing() const {
    const GamePlay_multi* match = MatchRound::running_match();
    return match && match->start_game && !match->game_finish;
}

std::string player_1_action::state_message() const {
    Player1State s;
    const Vec3 p = game_object().position();
    s.x = p.x;
    s.y = p.y;
    s.direction = direction_item(*this);
    s.speed = speed;
    s.dead = player_1_die_status;
    // A lost enemy still adds an empty entry, so the place in the list keeps naming the same
    // enemy: if the second of three is gone, the third is still sent as the third.
    for (const Ref<GameObject>& ref : list_Enemy) {
        const GameObject* enemy = ref.get();
        if (enemy == nullptr || enemy->is_destroyed()) {
            s.enemies.emplace_back();
            continue;
        }
        EnemyState es;
        es.x = enemy->position().x;
        es.y = enemy->position().y;
        // From the walker itself: its name holds the kind digit until its first frame renames it.
        if (const player_1_enemy* walker = enemy->get<player_1_enemy>())
            es.direction = walker->direction_letter();
        s.enemies.emplace_back(std::move(es));
    }
    return build_player1_state(s);
}

void player_1_action::update() {
    Engine& e = engine();
    GamePlay_multi* match = MatchRound::running_match();
    if (!match || !match->start_game)
        return;
    const float dt = delta_time();
    const bool finished = match->game_finish;

    // 1. The result, 3.1 s after the first death seen.
    if (!finished && (player_1_die_status || player_2_die_status)) {
        // The timer runs from the first death of either player and is not restarted by the second.
        // The outcome is read when it ends, and player 1's own death goes first: if player 2 dies
        // at 0 s and player 1 at 2 s, the result at 3.1 s is "loose".
        time_wait_die += dt;
        if (time_wait_die > 3.1f)
            match->p1_win_or_loose = player_1_die_status ? "loose" : "win";
    }
    // 2, 3. Publishing: the state when it changed and at least once a second. Once the match is over, only
    // what player 2 still has to learn goes out: a death not yet delivered and events still pending.
    if (!finished || (player_1_die_status && !death_delivered_)) {
        // Captured now because the reply comes later. If player 1 died while an older state was
        // under way, reading the flag in the callback would count the death as delivered by a
        // message that did not hold it.
        const bool carries_death = player_1_die_status;
        if (state_writes_.send(
                *this, state_channel_, [this] { return state_message(); },
                [this](const std::string& state) { return requests::r11_player1_state(prefix_, state); },
                [this, carries_death](const HttpResult& r) {
                    // A failed write leaves `death_delivered_` false, so the condition above keeps
                    // publishing open even after the match is over.
                    sending_pos_status = false;
                    if (r.ok && carries_death)
                        death_delivered_ = true;
                }))
            sending_pos_status = true;
    }
    // Runs after the finish too, so events still queued can go out. The flag is cleared once the
    // channel is no longer busy, not merely because this frame started no write.
    if (event_channel_.send_events(*this, events, prefix_))
        sending_ani_status = true;
    else if (!event_channel_.busy())
        sending_ani_status = false;
    if (finished)
        return;

    // 4. A dead player 1 no longer moves.
    if (die_staus)
        return;
    GameObject& self = game_object();
    // Taken before walk_step() moves the figure, so the pointer code works with the place where
    // this frame began. While `can_move` is false the last value is kept.
    if (can_move)
        player_pos = self.position();
    bomb_grace_step(dt);
    start_clock_step(dt);
    sound_step(e);
    pointer_release_step(e, nullptr);
    // Comes last, after the release and clock steps; may_enter() decides for a column and row
    // whether the figure can go there.
    walk_step(self, dt, kLook, [this](int c, int r) { return may_enter(c, r); });
}

void player_1_action::release_direction() {
    release_test(std::nullopt, nullptr);
}

void player_1_action::DatBomb() {
    // Nothing before the map is built or after player 1's death.
    if (!playing() || die_staus)
        return;
    GamePlay_multi* match = MatchRound::running_match();
    // The count handed over here is the one player_1_bomb::explode() lowers again when a bomb of
    // player 1 bursts.
    const PlacedBomb placed =
        place_bomb(*this, game_object(), match->player_1_bomb_count, match->player_1_bom_max, "bom_player_1");
    // With no bomb made, nothing is listed, counted or announced, so player 2 never hears of a
    // refused placement.
    if (placed.bomb == nullptr)
        return;
    list_bomb1.emplace_back(placed.bomb);
    ++bombs_placed;
    // A bomb on column 4, row 7 is announced as "+enable-4-7".
    events.add_bomb("+enable-" + std::to_string(placed.c) + "-" + std::to_string(placed.r));
}

void player_1_action::on_contact_begin(GameObject& other) {
    // `match` may be null here; playing() in the next test is false in that case, which keeps the
    // writes below from using it.
    GamePlay_multi* match = MatchRound::running_match();
    if (!playing() || (other.tag() != "explo" && other.tag() != "enemy"))
        return;
    match->chaos_status = true;
    // Two flags for one death: `die_staus` ends walking and bomb placing, `player_1_die_status`
    // starts the result timer and marks the state message as dead.
    die_staus = true;
    player_1_die_status = true;
    play(game_object(), kLook.die);
    events.add_shake();
}

void player_1_action::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, player_pos, player_1_die_status, player_2_die_status, time_wait_die,
                    sending_pos_status, sending_ani_status, events.content_bomb, events.content_brick_ani,
                    events.content_enemy_ani, events.content_chaos, events.wait_send_ani_status, bombs_placed,
                    pieces_published, death_delivered_);
    out["list_Enemy"] = static_cast<int>(list_Enemy.size());
    write_figure_state(game_object(), out);
}

}  // namespace kb::battle
