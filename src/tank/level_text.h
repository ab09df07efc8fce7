#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kb::tank {

/// The level shown when neither the level server nor the cache can supply one.
extern const char* const kBuiltInLevel;

/// Which level file a level number uses under the difficulty formula `a`-`b`, and how far above its file
/// the level lies (the difference D that makes it harder).
struct LevelFile {
    int number = 0;
    int difference = 0;
};
/// Level L uses its own file unless `b` >= 1, L > `a` and `a` > `b`: then file b + ((L - b) mod (a - b)).
LevelFile choose_level_file(int level, int a, int b);

/// The header piece of a level text: label-speed-shell speed-enemy speed-enemy shell speed-count.
struct LevelHeader {
    bool present = false;  ///< at least six parts
    float speed = 0.0f;
    float bullet_speed = 0.0f;
    float enemy_speed = 0.0f;
    float enemy_bullet = 0.0f;
    int count = 0;
};
LevelHeader read_level_header(std::string_view header);

/// How a tile kind word is built: template, object name, parent group, depth and shape.
struct TileKind {
    std::string word;      ///< the object name, also the group suffix ("group_" + word)
    std::string path;      ///< template ("Prefabs/brick_stone")
    float depth = 1.0f;    ///< -1 for grass (in front of the tanks), 1 otherwise
    bool quarters = true;  ///< 1 by 1 quarter objects (stone, brick, grass) or one 2 by 2 tile
};
/// The kind for a word; a word that is none of the five builds bricks.
TileKind tile_kind(std::string_view word);

/// World centres of the objects one tile group places, in creation order. `entries` are the group's row
/// entries (the pieces after the kind word).
std::vector<Vec2> group_positions(const TileKind& kind, const std::vector<std::string>& entries);

/// One tile group of a level text: its kind word and where its objects go.
struct TileGroup {
    TileKind kind;
    std::vector<Vec2> positions;
};
/// Every tile group of a level text, in text order.
std::vector<TileGroup> read_tile_groups(std::string_view text);

}  // namespace kb::tank
