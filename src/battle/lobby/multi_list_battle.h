#pragma once

#include <array>
#include <functional>
#include <string>

#include "battle/exchange/battle_channel.h"
#include "kit/board.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::battle {

/// The battle lobby ("multi_list_battle"): nine battles, each a button that appears when the probe of its
/// slot file (R1) ends, labelled by whether a player waits there. Pressing one joins it (R2): the first
/// device in a free battle waits there as player 1, asking back to back whether someone joined (R3) until
/// it opens "play_multi"; the next device becomes player 2 and opens "play_multi_2". Cancel while waiting
/// gives the slot back (R4) and reloads the lobby. A press while a join is in flight is ignored.
class multi_list_battle : public Behaviour {
  public:
    static inline Instances<multi_list_battle> instances;
    static constexpr int kBattles = 9;

    std::string_view class_name() const override { return "multi_list_battle"; }
    void awake() override;
    /// Sends the nine probes.
    void start() override;
    /// Keeps R3 going while this device waits, and sends R4 once Cancel was pressed.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    float h_btn = 0.0f;                       ///< battle button height (pixels)
    float w_btn = 0.0f;                       ///< battle button width (pixels)
    int fontsize = 0;                         ///< base font size
    Ref<GameObject> group_battle;             ///< container of the nine battle buttons
    Ref<GameObject> group_waiting_pl2;        ///< the waiting board, hidden until this device waits
    int select_stt = 0;                       ///< the battle last pressed (1 to 9)
    bool is_player_1 = false;                 ///< this device waits in `select_stt` as player 1
    bool running_wait_friend_status = false;  ///< an R3 is in flight
    bool wait_cancel = false;                 ///< Cancel was pressed and R4 is still to be sent

    /// Probes battle `k`'s slot file (R1) and makes its button when the probe ends.
    void battle_probe(int k);
    /// A battle button: remembers `k` and joins it, unless a join is in flight.
    void f_battle(int k);
    /// Sends the join (R2) for `select_stt`.
    void join_battle();
    /// One R3 for `select_stt`; "join" opens "play_multi".
    void f_wait_friend();
    /// The Cancel button.
    void f_cancel();
    /// Sends R4 for `select_stt` and reloads the lobby when it ends.
    void f_cancel_empty_file();
    /// The Home button.
    void f_home();
    /// Loads "multi_map" (no control calls it).
    void f_multi();

    /// Number of battle buttons made so far.
    int buttons_made() const { return buttons_made_; }
    /// A join (R2) is in flight.
    bool joining() const { return join_.busy(); }

  private:
    void _MakeInstance() { instances.make(this); }
    void make_battle_button(int k, bool occupied);
    /// The waiting board for a screen `W` x `H` pixels; its Cancel does `on_cancel`.
    static kit::Board waiting_board(float W, float H, std::function<void()> on_cancel);

    std::array<BattleChannel, kBattles> probes_;
    BattleChannel join_;    // R2
    BattleChannel wait_;    // R3
    BattleChannel cancel_;  // R4
    int buttons_made_ = 0;
    Ref<GameObject> waiting_text_;  // the waiting board's text
};

}  // namespace kb::battle
