#pragma once

#include <string>

namespace kb {
class Behaviour;
}

namespace kb::battle {

class BattleChannel;
class Player1EventQueue;
class Player2EventQueue;

/// Starts player 1's event write (R12) when the queue asks for one and the channel is ready; the batch is
/// numbered per file, a failed batch keeps its number. `channel` and `queue` belong to `owner`. True when a
/// request started.
bool send_player1_events(Behaviour& owner, BattleChannel& channel, Player1EventQueue& queue,
                         const std::string& prefix);
/// The same for player 2's event write (R16).
bool send_player2_events(Behaviour& owner, BattleChannel& channel, Player2EventQueue& queue,
                         const std::string& prefix);

}  // namespace kb::battle
