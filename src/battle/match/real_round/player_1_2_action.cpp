#include "battle/match/real_round/player_1_2_action.h"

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
    smoother.step(self, delta_time());
    GamePlay_multi* match = MatchRound::running_match();
    if (!match || !match->start_game || match->game_finish)
        return;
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
    if (RealRound* round = RealRound::current())
        round->player_2_heard();
    GameObject& self = game_object();
    Player2StateReport report = parse_player2_state(text);
    if (report.has_position && report.x > 0.0f && report.x < 16.0f && report.y > 0.0f && report.y < 10.0f) {
        const Vec3 from = self.position();
        self.set_position(Vec3{report.x, report.y, 1.0f});
        smoother.jumped(self, from);
    }
    if (report.direction) {
        const std::string& d = *report.direction;
        play_animation(self, d == "u"   ? bomber::art::anim_up
                             : d == "d" ? bomber::art::anim_down
                             : d == "l" ? bomber::art::anim_left
                             : d == "r" ? bomber::art::anim_right
                                        : bomber::art::anim_stand);
    }
    if (report.speed)
        speed = *report.speed;
    if (report.dead) {
        if (RealRound* round = RealRound::current())
            round->player_2_died();
        play_animation(self, bomber::art::anim_die);
    }
}

void player_1_2_action::apply_events(std::string_view text) {
    GamePlay_multi* match = MatchRound::running_match();
    for (const Player2Event& ev : parse_player2_events(text)) {
        if (ev.death) {
            if (match)
                match->chaos_status = true;
            continue;
        }
        // Player 2's text decides nothing about the field: a bomb off the field or on a stone is refused.
        GameObject* cell = tileBank ? bomber::tile_at(*tileBank, ev.x, ev.y) : nullptr;
        if (cell == nullptr || cell->name() == bomber::tile::stone)
            continue;
        GameObject* bomb = engine().instantiate(
            path::bomb, Vec3{static_cast<float>(ev.x), static_cast<float>(ev.y), 1.0f}, 0.0f);
        if (bomb == nullptr)
            continue;
        bomb->set_name(kPlayer2BombName);
        engine().audio().play(dat_bom_sound);
        ++bombs_received;
    }
}

void player_1_2_action::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, speed, reading_state, reading_events, di_xuyen, di_xuyen_store,
                    dat_bom_sound, bombs_received);
    smoother.write_state(out);
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
}

}  // namespace kb::battle
