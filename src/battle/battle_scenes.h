#pragma once

namespace kb {
class Engine;
}

namespace kb::battle {

/// The lobby "multi_list_battle".
void build_lobby_scene(Engine& engine);
/// The level list "multi_list_level".
void build_level_list_scene(Engine& engine);
/// Player 1's match "play_multi".
void build_player1_match_scene(Engine& engine);
/// Player 2's match "play_multi_2".
void build_player2_match_scene(Engine& engine);

}  // namespace kb::battle
