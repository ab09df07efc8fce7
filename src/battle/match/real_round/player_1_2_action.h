#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_messages.h"
#include "battle/match/paced_queue.h"
#include "battle/match/sprite_smoother.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// Player 2's figure on player 1's device ("player_2"): its object (and collider) is placed at each of
/// player 2's state reports and never moves by itself, while its picture walks on in the reported direction
/// and glides into place; player 2's bombs read from its events become real bombs here, a few a frame. When
/// player 2 stamps its reports and bombs with its match clock, a bomb farther from where player 2 was
/// reported at the nearest report time than it can have walked is refused.
class player_1_2_action : public Behaviour {
  public:
    static inline Instances<player_1_2_action> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;
    /// Player 2's bombs made per frame: each is a real bomb with a fuse and a blast, and a real burst
    /// (bomb writes that failed and went at once) is a few bombs.
    static constexpr std::size_t kBombsPerFrame = 8;
    /// The fastest walk the rules allow, in cells per second: walk-fast adds 0.5 while the speed is at
    /// most 7.1.
    static constexpr float kFastestSpeed = 7.6f;
    /// Cells a bomb may lie from the reported cell at no time apart: the figure drops it on the cell it
    /// stands on or enters, and a reported position is rounded to its cell.
    static constexpr float kSlackCells = 2.0f;
    /// Player 2's clocked reports kept, one per `kReportSpacing` seconds at most: about 50 s of play, more
    /// than a bomb write can be held back by the HTTP client's time-out.
    static constexpr std::size_t kMaxReports = 512;
    static constexpr float kReportSpacing = 0.1f;

    std::string_view class_name() const override { return "player_1_2_action"; }
    void awake() override { instances.make(this); }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Applies a player 2 state message.
    void apply_state(std::string_view text);
    /// Takes player 2's event text: its bombs (at most `kMaxBombsPerMessage`) and its death's shake wait
    /// their turn and are applied `kBombsPerFrame` a frame, from now on; a bomb is refused on a stone, off
    /// the field, or too far from player 2's clocked reports.
    void apply_events(std::string_view text);
    /// True when a bomb at cell (x, y) placed at player 2's `clock` fits the clocked reports: within
    /// `kSlackCells` plus `kFastestSpeed` times the clock difference (Manhattan) of the report nearest in
    /// time. Without a clock or without clocked reports, every bomb fits.
    bool reachable(int x, int y, std::optional<float> clock) const;

    float speed = 3.0f;           ///< player 2's speed as last reported (raised by its pick-ups here)
    bool reading_state = false;   ///< R13 in flight
    bool reading_events = false;  ///< R14 in flight
    int di_xuyen = 0;             ///< player 2's walk-through, as picked up here
    int di_xuyen_store = 0;
    std::string dat_bom_sound;
    bomber::TileBankRef tileBank;
    int bombs_received = 0;  ///< player 2's bombs made here this match
    int bombs_refused = 0;   ///< player 2's bombs refused as out of its reach
    /// Walks the drawn figure on between reports and glides it into place.
    SpriteSmoother smoother;

  private:
    /// A clocked report: where player 2 was at its match clock.
    struct Report {
        float clock = 0.0f;
        int x = 0;
        int y = 0;
    };
    void note_report(float clock, float x, float y);
    void apply_waiting();
    void apply_event(const Player2Event& ev);
    std::string prefix_;
    BattleChannel state_channel_, event_channel_;
    PacedQueue<Player2Event> waiting_{kBombsPerFrame, kMaxBombsPerMessage + 1};
    std::deque<Report> reports_;  ///< in clock order
    bool drop_logged_ = false;
    bool refusal_logged_ = false;
};

}  // namespace kb::battle
