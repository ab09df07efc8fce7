#pragma once

#include <string_view>

/// Resource paths and animation names of the battle match: the map's cells and containers, the enemies and
/// their copies, the bombs and bomb figures, the four published explosion pieces, the figures.
namespace kb::battle::path {

inline constexpr std::string_view stone = "Prefab_all/stone";
inline constexpr std::string_view brick_player_1 = "Prefab_all/brick_multi";
inline constexpr std::string_view brick_player_2 = "Prefab_all/brick_player_2";
inline constexpr std::string_view floor = "Prefab_all/brick_off";
inline constexpr std::string_view container = "Prefabs/go_empty";
inline constexpr std::string_view enemy_player_1 = "Prefabs/Eneee_player_1";
inline constexpr std::string_view enemy_copy = "Prefab_all/Ene_player_2";
inline constexpr std::string_view bomb = "Prefab_all/bomb_multi";
inline constexpr std::string_view bomb_figure = "Prefab_all/bom_player_2";
/// Player 1's figure as player 2's device shows it.
inline constexpr std::string_view player_1_copy = "Prefab_all/player_2";
inline constexpr std::string_view brick_anim = "Prefab_all/brick_anim";
inline constexpr std::string_view enemy_die = "Prefab_all/enemy_die_new";
inline constexpr std::string_view pointer = "Prefab_all/arrow_above";
/// The folder of the explosion pieces; only the four names below are ever made from it.
inline constexpr std::string_view piece_folder = "Prefab_all/";

}  // namespace kb::battle::path

namespace kb::battle {

/// The name a bomb of player 2 carries on player 1's device.
inline constexpr const char* kPlayer2BombName = "bom_player_2";

/// The four explosion pieces, by the names both devices publish and read.
namespace piece {
inline constexpr std::string_view centre = "explo_mid";
inline constexpr std::string_view stopped = "explo_mid_add";
inline constexpr std::string_view middle = "ngang_ani";
inline constexpr std::string_view tip = "ngon_ani";
/// True for one of the four names.
constexpr bool known(std::string_view name) {
    return name == centre || name == stopped || name == middle || name == tip;
}
}  // namespace piece

/// Enemy kinds 0 to 4: base speed in cells per second and animation.
struct EnemyKind {
    float base_speed;
    std::string_view animation;
};
inline constexpr EnemyKind kEnemyKinds[5] = {{1.4f, "chara_item_edit_4"},
                                             {1.6f, "chara_item_edit_7"},
                                             {1.8f, "chara_item_edit_10"},
                                             {2.0f, "chara_item_edit_13"},
                                             {2.2f, "chara_item_edit_16"}};
/// The kind of a digit character ('0' to '4'), or 0 for anything else.
constexpr int enemy_kind_of(char digit) {
    return digit >= '0' && digit <= '4' ? digit - '0' : 0;
}
/// The speed of an enemy of `kind` at battle `level`, on either device: base x (level x 0.1 + 1), at most 5.
float enemy_speed(int kind, int level);

}  // namespace kb::battle
