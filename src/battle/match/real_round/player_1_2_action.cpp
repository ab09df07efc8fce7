/*
 * Shows player 2 in the real round from what its device reports. While the match runs, two
 * channels are polled: state replies move and animate the figure and record where it was, and
 * event replies queue its bombs and its death. The two meet when a bomb is applied, as its cell
 * and clock are compared with the recorded positions to decide whether player 2 could have been
 * there. Queued events are applied within one share per frame, at the start of the update and
 * again when a reply arrives.
 */
#include "battle/match/real_round/player_1_2_action.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "battle/exchange/battle_messages.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/match_round.h"
#include "battle/match/real_round/real_round.h"
#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::battle {

void player_1_2_action::start() {
    game_object().local_scale = {3.6f, 3.6f, 1.0f};
    if (session::DontDestroy_manager* session = session::session_of(engine(), "player_1_2_action"))
        prefix_ = session->filename_multi;
    dat_bom_sound = std::string(bomber::art::sound_put_bomb);
}

void player_1_2_action::update() {
    GameObject& self = game_object();
    GamePlay_multi* match = MatchRound::running_match();
    const bool playing = match && match->start_game && !match->game_finish;
    // The picture walks on only while the match runs.
    if (!playing)
        smoother.walk(0, 0, 0.0f, {});
    // Comes before the early return, so the smoother is stepped in every frame, also when no match
    // runs.
    smoother.step(self, delta_time());
    if (!playing)
        return;
    // Events carried over from earlier frames go first; a reply that arrives in the same frame
    // gets only what is left of the share.
    apply_waiting();
    Engine& e = engine();
    if (state_channel_.ready(e))
        reading_state = state_channel_.start(*this, requests::r13_read_player2_state(prefix_),
                                             [this](const HttpResult& r) {
                                                 reading_state = false;
                                                 if (r.ok)
                                                     apply_state(r.text);
                                             });
    if (event_channel_.ready(e))
        reading_events = event_channel_.start(*this, requests::r14_read_player2_events(prefix_),
                                              [this](const HttpResult& r) {
                                                  reading_events = false;
                                                  if (r.ok)
                                                      apply_events(r.text);
                                              });
}

void player_1_2_action::apply_state(std::string_view text) {
    if (trim(text).empty())
        return;
    // Any non-blank text counts as hearing from player 2, even if the parser then finds no usable
    // position in it.
    if (RealRound* round = RealRound::current())
        round->player_2_heard();
    GameObject& self = game_object();
    Player2StateReport report = parse_player2_state(text);
    // A report without a speed keeps the last one known.
    if (report.speed)
        speed = *report.speed;
    // The limits themselves are excluded: x = 16.0 or y = 0.0 is refused. The figure then stays
    // where it is and no position is recorded, but the direction and death in the same report
    // still apply.
    if (report.has_position && report.x > 0.0f && report.x < 16.0f && report.y > 0.0f && report.y < 10.0f) {
        // Read before the move, because the smoother needs the old place to cover the jump.
        const Vec3 from = self.position();
        self.set_position(Vec3{report.x, report.y, 1.0f});
        smoother.jumped(self, from);
        // The object stays at the reported place (pick-ups and contacts happen there); only the picture
        // walks on in the reported direction until the next report.
        const std::string way = report.direction.value_or("");
        // A left report gives (-1, 0) and an up report (0, 1). A missing or unknown direction
        // gives (0, 0), so the picture does not walk on.
        smoother.walk(way == "r"   ? 1
                      : way == "l" ? -1
                                   : 0,
                      way == "u"   ? 1
                      : way == "d" ? -1
                                   : 0,
                      speed, [this](int c, int r) {
                          // Without a tile bank no cell may be entered. The bank and di_xuyen are
                          // read when the check is called, not when the walk is set.
                          return tileBank && bomber::tile::bomber_may_enter(bomber::tile_at(*tileBank, c, r),
                                                                            di_xuyen == 1);
                      });
        if (report.clock)
            note_report(*report.clock, report.x, report.y);
    }
    if (report.direction) {
        const std::string& d = *report.direction;
        play_animation(self, d == "u"   ? bomber::art::anim_up
                             : d == "d" ? bomber::art::anim_down
                             : d == "l" ? bomber::art::anim_left
                             : d == "r" ? bomber::art::anim_right
                                        : bomber::art::anim_stand);
    }
    // Handled after the direction, so that in a report with both, the death animation replaces the
    // walking one and the walk set above is cancelled.
    if (report.dead) {
        smoother.walk(0, 0, 0.0f, {});
        if (RealRound* round = RealRound::current())
            round->player_2_died();
        play_animation(self, bomber::art::anim_die);
    }
}

void player_1_2_action::note_report(float clock, float x, float y) {
    // A clock that runs back is a new count: what was kept no longer says where player 2 was.
    if (!reports_.empty() && clock < reports_.back().clock)
        reports_.clear();
    // Skipping reports that come too close together lets the limited list reach further back in
    // time. It also keeps the clocks in rising order, which the binary search in reachable()
    // needs.
    if (!reports_.empty() && clock < reports_.back().clock + kReportSpacing)
        return;
    if (reports_.size() >= kMaxReports)
        reports_.pop_front();
    // Positions are kept as whole cells: 3.6 becomes 4.
    reports_.push_back(Report{clock, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
}

// Tells whether player 2 could have been at a cell at the given clock. With no clock or no
// recorded report there is nothing to compare, and the answer is yes.
bool player_1_2_action::reachable(int x, int y, std::optional<float> clock) const {
    if (!clock || reports_.empty())
        return true;
    // The report nearest in time: the first at or after the clock, or the one before it.
    auto it = std::lower_bound(reports_.begin(), reports_.end(), *clock,
                               [](const Report& r, float c) { return r.clock < c; });
    // With reports at 10.0 and 12.0 and a clock of 10.5, the search finds 12.0; the one before is
    // 0.5 away against 1.5, so it is taken. Past the last report the last one is used, and a tie
    // keeps the later one.
    if (it == reports_.end() ||
        (it != reports_.begin() && *clock - std::prev(it)->clock < it->clock - *clock))
        it = std::prev(it);
    // Distance is counted in steps along the grid: from (3, 4) to (5, 3) it is 3. The allowance is
    // kSlackCells at the same moment and grows with the time between report and bomb.
    const float cells = static_cast<float>(std::abs(x - it->x) + std::abs(y - it->y));
    return cells <= kSlackCells + kFastestSpeed * std::abs(*clock - it->clock);
}

void player_1_2_action::apply_events(std::string_view text) {
    std::size_t dropped = 0;
    for (Player2Event& ev : parse_player2_events(text, &dropped)) {
        // Events refused by a full queue are added to those the parser dropped, so the log gives
        // one total.
        if (!waiting_.push(std::move(ev)))
            ++dropped;
    }
    log_dropped_once(engine().log(), drop_logged_, class_name(), "player 2's bomb items", dropped);
    apply_waiting();
}

void player_1_2_action::apply_waiting() {
    // The frame number ties the calls together: several in one frame draw on the same share.
    waiting_.apply(engine().time().frame_count, [this](const Player2Event& ev) { apply_event(ev); });
}

void player_1_2_action::apply_event(const Player2Event& ev) {
    // A death event only sets the match's flag, and nothing if no match runs; the figure's death
    // animation comes from the state report.
    if (ev.death) {
        if (GamePlay_multi* match = MatchRound::running_match())
            match->chaos_status = true;
        return;
    }
    // Player 2's text decides nothing about the field: a bomb off the field or on a stone is refused.
    GameObject* cell = tileBank ? bomber::tile_at(*tileBank, ev.x, ev.y) : nullptr;
    if (cell == nullptr || cell->name() == bomber::tile::stone)
        return;
    if (!reachable(ev.x, ev.y, ev.clock)) {
        ++bombs_refused;
        if (!refusal_logged_) {
            refusal_logged_ = true;
            engine().log().write("player_1_2_action: player 2's bomb at " + std::to_string(ev.x) + "," +
                                 std::to_string(ev.y) + " refused, out of its reach (logged once)");
        }
        return;
    }
    GameObject* bomb = engine().instantiate(
        path::bomb, Vec3{static_cast<float>(ev.x), static_cast<float>(ev.y), 1.0f}, 0.0f);
    // A bomb that could not be created makes no sound and is not counted.
    if (bomb == nullptr)
        return;
    bomb->set_name(kPlayer2BombName);
    engine().audio().play(dat_bom_sound);
    ++bombs_received;
}

void player_1_2_action::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, speed, reading_state, reading_events, di_xuyen, di_xuyen_store,
                    dat_bom_sound, bombs_received, bombs_refused);
    out["bombs_waiting"] = waiting_.waiting();
    smoother.write_state(out);
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
}

}  // namespace kb::battle
