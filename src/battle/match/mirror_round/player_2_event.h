#pragma once

#include <string>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_messages.h"
#include "battle/exchange/event_queues.h"
#include "battle/exchange/state_writes.h"
#include "battle/match/paced_queue.h"
#include "battle/match/sprite_smoother.h"
#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::battle {

class MirrorRound;
struct BrickEvent;

/// Player 2 on its own device ("play_multi_2"): walks the rebuilt map under the direction controls as the
/// bomber does, places bomb figures, dies on what touches it here, publishes its state continuously and
/// its bombs and death as events; and reads player 1's device: it shows player 1's figure, bombs and
/// explosion pieces itself, takes its own pick-ups, and hands the enemy positions and deaths and the cell
/// changes down to the mirror round as typed events. The walking fields (tileBank .. wait_2s_to_start) come
/// from `BomberFigure`; its `dat_bom_status` is the walk-off time after a bomb (`dat_bom_di_xuyen_status` of
/// this side) and its `die_staus` tells that the death has been published.
class player_2_event : public Behaviour, public bomber::BomberFigure {
  public:
    static inline Instances<player_2_event> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;
    /// Player 1's events applied per frame, the rest carried to the next frames: bomb figures and pieces
    /// (a chain of several bombs' explosions within a few frames), cell changes (a blast's bricks and
    /// pick-ups) and enemy deaths (a whole map's).
    static constexpr std::size_t kBombItemsPerFrame = 64;
    static constexpr std::size_t kBricksPerFrame = 32;
    static constexpr std::size_t kDeathsPerFrame = kMaxMapEnemies;

    std::string_view class_name() const override { return "player_2_event"; }
    void awake() override { instances.make(this); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    // Controls.
    void DatBomb();
    /// A direction control was let go (a key or a pad button): stop at the next cell.
    void release_direction();

    /// Applies player 1's state message (R17 reply).
    void apply_player1_state(std::string_view text);
    /// Takes player 1's event messages (R18 reply): what real play can send of them waits its turn and is
    /// applied a bounded number a frame, from now on.
    void apply_player1_events(std::string_view text);
    /// The mirror round's map is built (the state's "gen_brick_status").
    static bool map_built();
    /// Once the mirror round's map is built (checked at the start of each frame's update): takes its
    /// level, the walking speed of that level and its field.
    void take_map();
    /// The state message of this frame; without `with_clock` it leaves out the match clock, the part that
    /// changes every frame regardless (what tells whether the state changed).
    std::string state_message(bool with_clock = true) const;

    std::vector<Ref<GameObject>> list_bom;  ///< bomb figures created here
    Vec3 player_pos;                        ///< position of the last frame, read by the pointer
    bool player_1_die_status = false;       ///< player 1's death was reported
    bool player_2_die_status = false;       ///< player 2 died here
    float time_wait_die = 0.0f;             ///< seconds since the first death seen
    /// Pending event text (content_bomb) and the flag that asks for a write (dat_bom_status).
    Player2EventQueue events;
    bool send_move_status = false;     ///< R15 in flight
    bool send_bomb_status = false;     ///< R16 in flight
    bool read_state_status = false;    ///< R17 in flight
    bool read_events_status = false;   ///< R18 in flight
    std::string pl1_huong;             ///< last direction applied to player 1's figure
    float xx1 = 0.0f, yy1 = 0.0f;      ///< direction player 1's figure moves on in between reports
    float speed_1 = 0.0f;              ///< and its speed
    bool pl2_no_move = false;          ///< a position was applied this frame
    Ref<GameObject> go_player_1;       ///< player 1's figure on this device
    SpriteSmoother player_1_smoother;  ///< keeps player 1's drawn figure gliding between reports

    // Counts of what was applied from player 1, for checks and measurements.
    int bombs_seen = 0;
    int pieces_seen = 0;
    int bricks_seen = 0;
    int enemy_deaths_seen = 0;
    int bombs_placed = 0;  ///< bombs player 2 placed

  private:
    bool playing() const;
    /// A brick item of player 1's events: a pick-up of player 2's applies here, a cell change goes down.
    void apply_brick_event(const BrickEvent& ev, MirrorRound& round);
    bool takes_directions() const override { return playing(); }
    void apply_waiting();
    void apply_bomb_event(const BombEvent& ev, bool& exploded);
    std::string prefix_;
    // At most one real message's worth of each kind waits.
    PacedQueue<BombEvent> bomb_events_{kBombItemsPerFrame, kMaxBombsPerMessage + kMaxPiecesPerMessage};
    PacedQueue<BrickEvent> brick_events_{kBricksPerFrame, kMaxBricksPerMessage};
    PacedQueue<EnemyDeath> deaths_{kDeathsPerFrame, kMaxMapEnemies};
    bool drop_logged_ = false;
    BattleChannel state_channel_, event_channel_, read_state_, read_events_;
    StateWrites state_writes_;
};

}  // namespace kb::battle
