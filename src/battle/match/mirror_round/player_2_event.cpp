/*
 * Runs player 2's own figure and the shown figure of player 1 on player 2's device. Each update
 * takes over the map once it is built, sends this player's state and events, starts reads of
 * player 1's, and then walks both figures. Replies come back through callbacks: a state is applied
 * directly, while events pass through queues that are worked off both on arrival and in update.
 * Map cells and enemy copies are changed only through the mirror round, and bomb limits, shake and
 * result through the match manager. Publishing player 2's death ends the exchange except for its
 * remaining events.
 */
#include "battle/match/mirror_round/player_2_event.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "battle/exchange/battle_messages.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/battle_figure.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/mirror_round/mirror_round.h"
#include "battle/match/mirror_round/player_2_bomb.h"
#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::battle {

namespace art = bomber::art;

namespace {

constexpr bomber::FigureLook kLook{art::anim_stand, art::anim_up,    art::anim_down,
                                   art::anim_left,  art::anim_right, art::anim_die};

}  // namespace

void player_2_event::start() {
    Engine& e = engine();
    GameObject& self = game_object();
    self.local_scale = {3.6f, 3.6f, 1.0f};
    can_move = true;
    bat_tu_status = false;
    if (GamePlay_multi* match = MatchRound::running_match())
        match->is_player_2 = true;
    // The prefix goes into every request made here, so both devices' messages meet under the same
    // battle.
    if (session::DontDestroy_manager* session = session::session_of(e, "player_2_event"))
        prefix_ = session->filename_multi;
    bomb_ani = std::string(path::bomb_figure);
    dat_bom_sound = std::string(art::sound_put_bomb);
    boom_sound = std::string(art::sound_boom);
    player_pos = self.position();
    GameObject* p1 = e.instantiate(path::player_1_copy, Vec3{1.0f, 1.0f, 1.0f}, 0.0f);
    if (p1 != nullptr) {
        p1->local_scale = {6.3f, 6.3f, 1.0f};
        p1->set_name("player_1");
    }
    // May be null when the template gives no object; the code that uses the figure tests for that.
    go_player_1 = p1;
}

bool player_2_event::map_built() {
    const MirrorRound* round = MirrorRound::current();
    return round && round->built();
}

// Called every frame until the map is there; a set tileBank then marks the work as done. Running
// only once matters, because a speed pick-up changes the speed later and must not be overwritten.
void player_2_event::take_map() {
    if (tileBank)
        return;
    const MirrorRound* round = MirrorRound::current();
    if (!round || !round->built())
        return;
    // The map's level sets the walking speed; the figure walks on the rebuilt field from now on.
    level = round->map_level();
    // Level 1 gives 3.2, level 10 gives 5.0, and from level 15 on the cap of 6.0 holds.
    speed = std::min(3.0f + 0.2f * static_cast<float>(level), 6.0f);
    tileBank = round->field();
}

// True also guarantees a running match manager, which DatBomb relies on when it uses the pointer
// untested.
bool player_2_event::playing() const {
    const GamePlay_multi* match = MatchRound::running_match();
    return map_built() && match && !match->game_finish && !player_2_die_status;
}

// Without the clock the text serves as the key for noticing a change. The match clock moves on all
// the time, so a key that held it would differ on every frame and no state would ever count as
// unchanged.
std::string player_2_event::state_message(bool with_clock) const {
    Player2State s;
    const Vec3 p = game_object().position();
    s.x = p.x;
    s.y = p.y;
    s.direction = direction_item(*this);
    s.speed = speed;
    s.dead = player_2_die_status;
    const GamePlay_multi* match = MatchRound::running_match();
    if (match && with_clock)
        s.clock = match->time_play;
    return build_player2_state(s);
}

void player_2_event::update() {
    Engine& e = engine();
    GameObject& self = game_object();
    const float dt = delta_time();
    take_map();
    // 1.
    player_pos = self.position();
    // Stands before the checks below, so the picture finishes its glide even when the game has
    // ended.
    if (GameObject* p1 = go_player_1.get())
        player_1_smoother.step(*p1, dt);
    // 2.
    GamePlay_multi* match = MatchRound::running_match();
    // Until the map is built nothing is sent or read, so no event can reach a field that does not
    // exist yet.
    if (!map_built() || !match || match->game_finish)
        return;
    apply_waiting();
    // 3. The result, 3.1 s after the first death seen.
    if (player_1_die_status || player_2_die_status) {
        time_wait_die += dt;
        if (time_wait_die > 3.1f)
            match->p2_win_or_loose = player_2_die_status ? "loose" : "win";
    }
    // 4. Once its death is published, player 2 sends and reads nothing more (its last events still go).
    if (die_staus) {
        event_channel_.send_events(*this, events, prefix_);
        return;
    }
    // 5. A touch let go on the pad's side stops the walk at the next cell.
    if (e.input().primary().released) {
        const Vec2 w = e.screen_to_world(e.input().primary().position);
        // In world units: a release at (9, 7) clears the flag, one at (12, 7) leaves it.
        if (w.x < 10.0f && w.y < 8.0f)
            walker.press_status = false;
    }
    // 6. State, when it changed and at least once a second. The death counts as published only once a
    // write carrying it has reached the server.
    const bool carries_death = player_2_die_status;
    // The key leaves out the match clock; the state written carries it.
    auto write = [&](const std::string&) {
        if (carries_death)
            play(self, kLook.die);
        return requests::r15_player2_state(prefix_, state_message());
    };
    if (state_writes_.send(
            *this, state_channel_, [this] { return state_message(false); }, write,
            [this, carries_death](const HttpResult& r) {
                // Cleared for a failed write too. A failure leaves die_staus unset, so the
                // exchange goes on and the death can be sent again.
                send_move_status = false;
                // The flag was copied when this write was sent. A death that happens while the
                // write is on its way therefore does not count as published by its reply and waits
                // for a later write.
                if (r.ok && carries_death)
                    die_staus = true;
            }))
        send_move_status = true;
    // 7. Events.
    if (event_channel_.send_events(*this, events, prefix_))
        send_bomb_status = true;
    else if (!event_channel_.busy())
        send_bomb_status = false;
    // 8. Player 1's state and events.
    if (read_state_.ready(e))
        read_state_status =
            read_state_.start(*this, requests::r17_read_player1_state(prefix_), [this](const HttpResult& r) {
                // Cleared on failure as well; a failed read changes neither figure nor enemies,
                // and player 1's figure keeps walking in the direction last known.
                read_state_status = false;
                if (r.ok)
                    apply_player1_state(r.text);
            });
    if (read_events_.ready(e))
        read_events_status = read_events_.start(*this, requests::r18_read_player1_events(prefix_),
                                                [this](const HttpResult& r) {
                                                    read_events_status = false;
                                                    if (r.ok)
                                                        apply_player1_events(r.text);
                                                });
    // 9. Player 1's figure walks on in its last reported direction.
    if (pl2_no_move) {
        // A report has just placed the figure, so one step is left out and the walk resumes from
        // the reported place on the next frame.
        pl2_no_move = false;
    } else if (GameObject* p1 = go_player_1.get()) {
        const Vec3 p = p1->position();
        // The target lies one cell ahead of the present place, so the speed sets the step: 3.0
        // over 0.05 s moves it 0.15 cells. With direction (0, 0) the target is the figure's own
        // place and it stands still.
        p1->set_position(move_towards(p, Vec3{p.x + xx1, p.y + yy1, p.z}, speed_1 * dt));
    }
    // A dead player 2 still sends and reads until its death is published, but no longer walks.
    if (player_2_die_status)
        return;
    // 10, 11.
    bomb_grace_step(dt);
    walk_step(self, dt, kLook, [this](int c, int r) { return may_enter(c, r); });
}

// Place and direction are taken together or not at all; speed, death and enemies are each applied
// on their own, so a report with a refused place can still move the enemy copies.
void player_2_event::apply_player1_state(std::string_view text) {
    if (trim(text).empty())
        return;
    Player1StateReport report = parse_player1_state(text);
    GameObject* p1 = go_player_1.get();
    if (report.has_position && p1 != nullptr) {
        // The border values are refused too, so x = 0 or x = 16 leaves the figure and its
        // direction alone.
        if (report.x > 0.0f && report.x < 16.0f && report.y > 0.0f && report.y < 10.0f) {
            const Vec3 from = p1->position();
            p1->set_position(Vec3{report.x, report.y, 1.0f});
            player_1_smoother.jumped(*p1, from);
            pl2_no_move = true;
            // The animation is started only on a change, so a run of reports with the same
            // direction does not begin it anew each time.
            if (report.direction != pl1_huong) {
                struct Way {
                    const char* word;
                    const char* animation;
                    float x, y;
                };
                static constexpr Way kWays[] = {{"u", "MainGame_85", 0.0f, 1.0f},
                                                {"d", "MainGame_87", 0.0f, -1.0f},
                                                {"l", "MainGame_94", -1.0f, 0.0f},
                                                {"r", "MainGame_78", 1.0f, 0.0f}};
                const Way* way = nullptr;
                for (const Way& w : kWays) {
                    if (report.direction == w.word)
                        way = &w;
                }
                // A word outside the four, an empty one included, gives the standing picture and
                // direction (0, 0), which stops the walk in update.
                play_animation(*p1, way ? way->animation : "MainGame_95 (1)");
                xx1 = way ? way->x : 0.0f;
                yy1 = way ? way->y : 0.0f;
                pl1_huong = report.direction;
            }
        }
    }
    // A missing speed, or one of 1 or less, keeps the last one.
    if (report.speed && *report.speed > 1.0f)
        speed_1 = *report.speed;
    // Nothing here takes the flag back, so a later report without the death does not revive player
    // 1. Setting it starts the wait for the result in update.
    if (report.dead) {
        if (p1 != nullptr)
            play_animation(*p1, "MainGame_48");
        player_1_die_status = true;
    }
    if (report.has_enemies) {
        if (MirrorRound* round = MirrorRound::current())
            round->place_enemies(report);
    }
}

// Handles either a placed bomb or one piece of an explosion. The sound of an explosion is left to
// the caller through exploded, since one blast arrives as several pieces.
void player_2_event::apply_bomb_event(const BombEvent& ev, bool& exploded) {
    if (!bomber::grid::on_field(ev.x, ev.y))
        return;
    Engine& e = engine();
    if (ev.placed) {
        e.audio().play(dat_bom_sound);
        GameObject* figure = e.instantiate(path::bomb_figure, Vec3{ev.x, ev.y, 1.0f}, 0.0f);
        if (figure != nullptr) {
            // The figure's own flag stays false, so its going does not touch player 2's bomb
            // count.
            figure->set_name("bom_player_1");
            list_bom.emplace_back(figure);
        }
        ++bombs_seen;
        return;
    }
    // Only the four explosion pieces are ever made from a name in the text.
    if (!piece::known(ev.piece))
        return;
    GameObject* p = e.instantiate(std::string(path::piece_folder) + ev.piece, Vec3{ev.x, ev.y, 1.0f},
                                  static_cast<float>(ev.angle));
    if (p != nullptr)
        e.destroy(*p, 0.5f);
    exploded = true;
    ++pieces_seen;
}

// Queues a message's readable items, then applies what is waiting at once instead of leaving it to
// the next update. Unreadable brick items are counted here and readable ones when applied: of 5
// items with 3 readable, 2 are added now.
void player_2_event::apply_player1_events(std::string_view text) {
    if (trim(text).empty())
        return;
    Player1Events events = parse_player1_events(text);
    // Adds up the items the parser left out and those a full queue refuses, so that one log line
    // covers both.
    std::size_t dropped = events.dropped;
    for (BombEvent& ev : events.bombs)
        dropped += bomb_events_.push(std::move(ev)) ? 0 : 1;
    for (BrickEvent& ev : events.bricks)
        dropped += brick_events_.push(std::move(ev)) ? 0 : 1;
    for (const EnemyDeath& d : events.deaths)
        dropped += deaths_.push(d) ? 0 : 1;
    // Unreadable brick items count as seen, as they always did.
    if (MirrorRound::current())
        bricks_seen += static_cast<int>(events.brick_items - events.bricks.size());
    if (events.shake) {
        if (GamePlay_multi* match = MatchRound::running_match())
            match->chaos_status = true;
    }
    log_dropped_once(engine().log(), drop_logged_, class_name(), "player 1's event items", dropped);
    apply_waiting();
}

// Can run twice in one frame, from update and from an arriving reply.
void player_2_event::apply_waiting() {
    MirrorRound* round = MirrorRound::current();
    const std::int64_t frame = engine().time().frame_count;
    bool exploded = false;
    // In the order of a message's sections.
    bomb_events_.apply(frame, [&](const BombEvent& ev) { apply_bomb_event(ev, exploded); });
    // Without a round a brick item is taken from the queue but neither applied nor counted.
    brick_events_.apply(frame, [&](const BrickEvent& ev) {
        if (round) {
            apply_brick_event(ev, *round);
            ++bricks_seen;
        }
    });
    deaths_.apply(frame, [&](const EnemyDeath& d) {
        if (round && round->show_enemy_death(d))
            ++enemy_deaths_seen;
    });
    // Played once per pass, however many pieces appeared in it.
    if (exploded)
        engine().audio().play(boom_sound);
}

void player_2_event::apply_brick_event(const BrickEvent& ev, MirrorRound& round) {
    // The pick-ups change this figure and its bomb limits; the rest are cell changes for the map.
    GamePlay_multi* match = round.match();
    switch (ev.kind) {
        case BrickEvent::Kind::Speed:
            // Replaces the speed worked out from the map's level; it is not added to it.
            speed = ev.value;
            return;
        case BrickEvent::Kind::WalkThrough:
            di_xuyen = di_xuyen_store = 1;
            return;
        case BrickEvent::Kind::BombMax:
            // The value is the new limit itself, not a raise: 3 makes the limit 3 whatever it was,
            // and a fraction is cut off. The blast length below works alike.
            if (match)
                match->player_2_bom_max = static_cast<int>(ev.value);
            return;
        case BrickEvent::Kind::BombLength:
            if (match)
                match->player_2_bom_dai = static_cast<int>(ev.value);
            return;
        case BrickEvent::Kind::Cell:
            round.change_cell(ev);
            return;
    }
}

// The death flag is tested first and set below, so a figure touching several flames or enemies
// dies once and adds a single death item.
void player_2_event::on_contact_begin(GameObject& other) {
    const GamePlay_multi* match = MatchRound::running_match();
    if (!map_built() || !match || match->game_finish || player_2_die_status)
        return;
    if (other.tag() != "explo" && other.tag() != "enemy")
        return;
    if (GamePlay_multi* m = MatchRound::running_match())
        m->chaos_status = true;
    play(game_object(), kLook.die);
    player_2_die_status = true;
    // The death travels twice: as this event, and as the dead flag in the next state, whose
    // successful write sets die_staus.
    events.add(kPlayer2DeathItem);
}

void player_2_event::release_direction() {
    walker.press_status = false;
}

void player_2_event::DatBomb() {
    // Nothing before the map is built or after player 2's death.
    if (!playing())
        return;
    GamePlay_multi* match = MatchRound::running_match();
    const PlacedBomb placed =
        place_bomb(*this, game_object(), match->player_2_bomb_count, match->player_2_bom_max, "bom_player_2");
    // No bomb was placed, so nothing may be counted or reported to player 1.
    if (placed.bomb == nullptr)
        return;
    // Marks the figure as player 2's, without which its going would not give back a unit of the
    // bomb count.
    if (player_2_bomb* b = placed.bomb->get<player_2_bomb>())
        b->own = true;
    list_bom.emplace_back(placed.bomb);
    ++bombs_placed;
    // Player 1's device learns of the bomb from this item alone, and the real explosion comes from
    // there.
    events.add(player2_bomb_item(placed.c, placed.r, match->time_play));
}

void player_2_event::write_state(nlohmann::json& out) const {
    write_figure_state(game_object(), out);
    // On this side the figure's walk-off flag has its own name, and "dat_bom_status" asks for an R16.
    out["dat_bom_di_xuyen_status"] = dat_bom_status;
    KB_STATE_FIELDS(out, rows, cols, player_pos, player_1_die_status, player_2_die_status, time_wait_die,
                    events.content_bomb, events.dat_bom_status, send_move_status, send_bomb_status,
                    read_state_status, read_events_status, pl1_huong, xx1, yy1, speed_1, pl2_no_move,
                    bombs_seen, pieces_seen, bricks_seen, enemy_deaths_seen, bombs_placed);
    // Without a mirror round the dump keeps its keys, with false for the map and 0 enemies; the
    // place of player 1 is left out when its figure is gone.
    const MirrorRound* round = MirrorRound::current();
    out["gen_brick_status"] = map_built();
    out["list_enemy"] = round ? round->enemy_count() : 0;
    out["list_bom"] = static_cast<int>(list_bom.size());
    if (const GameObject* p1 = go_player_1.get()) {
        const Vec3 p = p1->position();
        out["player_1"] = {p.x, p.y, p.z};
    }
    out["player_1_largest_step"] = player_1_smoother.largest_step;
}

}  // namespace kb::battle
