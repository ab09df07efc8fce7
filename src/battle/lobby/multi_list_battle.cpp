/*
 * Runs the lobby of nine battles, from asking who waits where to opening a match scene. The start
 * step builds the list head and the waiting board, then sends nine probes, each of which ends in a
 * button. A press sends a join, and its reply either makes this device wait as player 1 or opens
 * the player 2 scene. The join reply and the Cancel button steer the rest through the flags
 * `is_player_1` and `wait_cancel`, which update reads to send the wait and cancel requests. Both
 * requests name the battle by `select_stt`, so it has to keep the joined battle while the device
 * waits.
 */
#include "battle/lobby/multi_list_battle.h"

#include <nlohmann/json.hpp>

#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_messages.h"
#include "battle/exchange/battle_requests.h"
#include "battle/lobby/battle_widgets.h"
#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"

namespace kb::battle {

void multi_list_battle::awake() {
    _MakeInstance();
}

void multi_list_battle::start() {
    Engine& e = engine();
    GameObject* parent = e.find_any(kDefaultParent);
    if (!parent)
        e.log().write("multi_list_battle: the scene has no object \"Default_Parent\"");
    ListScreen list =
        build_list_screen(e, parent, "Select Battle", kit::click_handler(*this, &multi_list_battle::f_home));
    h_btn = list.h_btn;
    w_btn = list.w_btn;
    fontsize = list.fontsize;
    group_battle = list.group_battle;
    BattleBoard waiting =
        build_board(e, parent,
                    waiting_board(static_cast<float>(e.screen().width), static_cast<float>(e.screen().height),
                                  kit::click_handler(*this, &multi_list_battle::f_cancel)));
    group_waiting_pl2 = waiting.panel;
    waiting_text_ = waiting.text;
    if (parent != nullptr) {
        // A resize places the head, the buttons made so far and the waiting board; later buttons take the
        // sizes kept here.
        Ref<GameObject> kept(parent);
        kit::Relayout::of(e).add(token(), [this, kept](float w, float h) {
            GameObject* p = kept.get();
            if (p == nullptr)
                return;
            const ListScreen sizes = place_list_screen(*p, w, h);
            h_btn = sizes.h_btn;
            w_btn = sizes.w_btn;
            fontsize = sizes.fontsize;
            // Only the board's shape matters for placing it again, so the Cancel handler is left
            // empty here.
            if (group_waiting_pl2)
                battle::place_board(*group_waiting_pl2, waiting_board(w, h, {}));
        });
    }

    // The nine probes go out together; the buttons appear as their replies arrive.
    for (int k = 1; k <= kBattles; ++k)
        battle_probe(k);
}

// Start and the resize callback both take the board from here, so the two layouts agree. The
// centre lies 0.1 H above the middle and the height is 1.2 H: at H = 1000 the board reaches from
// -500, the lower screen edge, to 700, which is 200 past the upper one.
kit::Board multi_list_battle::waiting_board(float W, float H, std::function<void()> on_cancel) {
    const ListScreen sizes = list_sizes(H);
    return kit::Board{.name = "group_waiting_pl2",
                      .position = {0.0f, 0.1f * H},
                      .size = {W, 1.2f * H},
                      .text = "Waiting Player",
                      .font_size = sizes.big_font,
                      .button_size = {1.2f * sizes.w_btn, 1.2f * sizes.h_btn},
                      .button_font = sizes.big_font,
                      .buttons = {{"go_waiting_cancel",
                                   "Cancel",
                                   {0.0f, -0.2f * H},
                                   std::move(on_cancel),
                                   kit::KeyRole::first_and_back}}};
}

void multi_list_battle::battle_probe(int k) {
    // Each battle has its own channel, so the nine requests can be out together; `k` must be 1 to
    // 9, as battle 1 uses index 0.
    BattleChannel& probe = probes_[static_cast<std::size_t>(k - 1)];
    bool started = probe.start(*this, requests::r1_probe(k),
                               [this, k](const HttpResult& r) { make_battle_button(k, reply_counts(1, r)); });
    // Without a way to ask, the battle still gets its button.
    if (!started)
        make_battle_button(k, false);
}

// Called once per probe, from its reply or at once when it could not start. It reads the size
// fields at that moment, so a button made after a resize already fits. The name "go_k" is the one
// `place_list_screen` looks for.
void multi_list_battle::make_battle_button(int k, bool occupied) {
    std::string label = "Battle " + std::to_string(k) + (occupied ? "\n1 online" : "\n0 online");
    Ref<multi_list_battle> self(this);
    element(engine(), resources::kButton, "go_" + std::to_string(k), group_battle.get(), {w_btn, h_btn},
            grid_position(k, w_btn, h_btn), std::move(label), fontsize, [self, k] {
                if (multi_list_battle* lobby = self.get())
                    lobby->f_battle(k);
            });
    ++buttons_made_;
}

void multi_list_battle::update() {
    // As long as the flag is set, a new R3 goes out on the first frame that finds the channel
    // free, so a reply that does not count simply leads to another request.
    if (is_player_1 && !wait_.busy())
        f_wait_friend();
    if (wait_cancel && !is_player_1) {
        // Cleared before the call, because `f_cancel_empty_file` sets the flag again when the
        // request could not start; clearing it afterwards would lose that retry.
        wait_cancel = false;
        f_cancel_empty_file();
    }
    running_wait_friend_status = wait_.busy();
}

void multi_list_battle::f_battle(int k) {
    // A second press while a join is out would switch the remembered battle under the reply, or join
    // the battle this device is about to wait in.
    if (join_.busy())
        return;
    select_stt = k;
    join_battle();
}

void multi_list_battle::join_battle() {
    const int k = select_stt;
    join_.start(*this, requests::r2_join(k), [this, k](const HttpResult& r) {
        if (!reply_counts(2, r))
            return;  // the lobby stays as it was; the player may press again
        std::optional<JoinReply> reply = parse_join_reply(r.text);
        session::DontDestroy_manager* s = session::session_of(engine(), "multi_list_battle");
        if (s)
            s->filename_multi = reply->prefix;
        // The prefix is handed on before the roles part, so it is in place for player 1's wait as
        // well as for player 2's match.
        BattleLink::of(engine()).use_prefix(reply->prefix);
        if (reply->waits()) {
            // This flag alone starts the waiting: the next update sees it and sends the first R3.
            is_player_1 = true;
            kit::show(group_waiting_pl2, true);
            kit::set_text(waiting_text_, "Battle " + std::to_string(k) + "\nWaiting Player");
        } else {
            if (s)
                s->multi_first_run = true;
            engine().load_scene(session::screens::kBattlePlayer2);
        }
    });
}

void multi_list_battle::f_wait_friend() {
    bool started = wait_.start(*this, requests::r3_wait(select_stt), [this](const HttpResult& r) {
        if (!reply_counts(3, r))
            return;
        // Player 1's first match after joining gives up too when player 2 never starts it.
        if (session::DontDestroy_manager* s = session::session_of(engine(), "multi_list_battle"))
            s->multi_first_run = true;
        engine().load_scene(session::screens::kBattlePlayer1);
    });
    running_wait_friend_status = started || wait_.busy();
}

// Sends nothing itself. Dropping `is_player_1` keeps update from starting another R3 and also
// opens its cancel branch, which needs both flags in this state.
void multi_list_battle::f_cancel() {
    is_player_1 = false;
    wait_cancel = true;
}

void multi_list_battle::f_cancel_empty_file() {
    // The reply's content is not looked at: the lobby is loaded again however the request ended.
    bool started = cancel_.start(*this, requests::r4_cancel(select_stt), [this](const HttpResult&) {
        engine().load_scene(session::screens::kBattleLobby);
    });
    // A busy channel means an earlier R4 is still out and its end will reload the lobby, so only a
    // start that failed on a free channel is repeated.
    if (!started && !cancel_.busy())
        wait_cancel = true;  // try again next frame
}

void multi_list_battle::f_home() {
    engine().load_scene(session::screens::kHomeAlias);
}

void multi_list_battle::f_multi() {
    engine().load_scene(session::screens::kBattleMap);
}

void multi_list_battle::write_state(nlohmann::json& out) const {
    const bool join_in_flight = join_.busy();
    const int buttons_made = buttons_made_;
    KB_STATE_FIELDS(out, h_btn, w_btn, fontsize, select_stt, is_player_1, running_wait_friend_status,
                    wait_cancel, join_in_flight, buttons_made);
}

}  // namespace kb::battle
