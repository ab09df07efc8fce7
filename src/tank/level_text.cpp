/*
 * Reads the text form of a level and turns it into numbers and world positions, without touching
 * the scene. Text ahead of the first '#' is the header, which read_level_header cuts at dashes
 * into speeds and an enemy count. Each later '#' section goes through read_tile_groups, which
 * passes the kind word to tile_kind and the '+' row entries to group_positions. choose_level_file
 * stands apart and maps a level number to a file number. The functions share no mutable state, so
 * their order of calls is free.
 */
#include "tank/level_text.h"

#include "platform/core/numeric.h"

namespace kb::tank {

// Cut at dashes, the header yields 6, 18, 4, 12 and 20 as parts 1 to 5. The dash after 20 keeps
// the trailing remark out of the count.
const char* const kBuiltInLevel =
    "+speed-6-18-4-12-20- // player-bullet-enemy - enemy bullet - so_luong_enemy\n\n# "
    "stone\n+3-10\n+4-0-3\n+5-"
    "3\n+6-7\n+7-8\n+8-6-12\n+9-9\n+10-10\n+11-3\n+12-3-7\n\n# grass\n+2-0\n+5-4\n+6-5-6-10\n+7-0-1-10\n+8-0-"
    "10\n+9-0\n+10-0-3-4-5\n+11-0\n\n# snow \n+9-12\n\n# brick\n+0-1-3-9-10-11\n+1-1-9-11\n+2-1-3-5-6-7\n+3-"
    "1-3-5-6-7-9-11\n+4-1-5-7-11\n+5-5-7-9-11\n+6-0-1-2-3-4-8-9-11\n+7-3-4-5-9\n+8-3-5-9-11\n+9-3-6-7\n+10-6-"
    "7-9-11\n+11-1-7-9-11\n\n# river\n+0-0\n+1-0-12\n+2-12\n+3-0-12\n+2-9-10-12\n\n";

LevelFile choose_level_file(int level, int a, int b) {
    // These tests also keep the divisor a - b above zero. With a = 50 and b = 20, level 65 uses
    // file 20 + 45 % 30 = 35 and lies 30 above it; results stay within b to a - 1.
    if (b >= 1 && level > a && a > b) {
        int number = b + (level - b) % (a - b);
        return {number, level - number};
    }
    return {level, 0};
}

LevelHeader read_level_header(std::string_view header) {
    LevelHeader h;
    std::vector<std::string> parts = split(header, '-');
    // Part 5 is the last one read, so a shorter header returns with present false and all numbers
    // 0.
    if (parts.size() < 6)
        return h;
    h.present = true;
    h.speed = static_cast<float>(parse_real(parts[1]));
    h.bullet_speed = static_cast<float>(parse_real(parts[2]));
    h.enemy_speed = static_cast<float>(parse_real(parts[3]));
    h.enemy_bullet = static_cast<float>(parse_real(parts[4]));
    h.count = parse_int(parts[5]);
    return h;
}

TileKind tile_kind(std::string_view word) {
    if (word == "stone")
        return {"stone", "Prefabs/brick_stone", 1.0f, true};
    if (word == "grass")
        return {"grass", "Prefabs/brick_grass", -1.0f, true};
    if (word == "snow")
        return {"snow", "Prefabs/brick_snow", 1.0f, false};
    if (word == "river")
        return {"river", "Prefabs/brick_river", 1.0f, false};
    // Unknown words end up here too, so a misspelt kind still places tiles.
    return {"brick", "Prefabs/brick", 1.0f, true};
}

std::vector<Vec2> group_positions(const TileKind& kind, const std::vector<std::string>& entries) {
    std::vector<Vec2> out;
    for (const std::string& entry : entries) {
        std::vector<std::string> items = split(entry, '-');
        const int row = parse_int(items[0]);
        if (!kind.quarters) {
            // Doubled as floats: a row or column near the int limits must not wrap onto the field.
            const float y = static_cast<float>(row) * 2.0f + 1.0f;
            // A cell is 2 units wide and the tile sits at its centre: row 3, column 12 gives (25,
            // 7).
            for (std::size_t i = 1; i < items.size(); ++i)
                out.push_back({static_cast<float>(parse_int(items[i])) * 2.0f + 1.0f, y});
            continue;
        }
        const float y = static_cast<float>(row) * 2.0f + 0.5f;
        for (std::size_t i = 1; i < items.size(); ++i) {
            // A bare column fills the cell with four quarters. "4_1_0_1_1" starts from x = 8.5 and
            // places just the right half, at (9.5, y) and (9.5, y + 1).
            std::vector<std::string> pieces = split(items[i], '_');
            const float x = static_cast<float>(parse_int(pieces[0])) * 2.0f + 0.5f;
            if (pieces.size() == 1) {
                out.push_back({x, y});
                out.push_back({x + 1.0f, y});
                out.push_back({x, y + 1.0f});
                out.push_back({x + 1.0f, y + 1.0f});
                continue;
            }
            // Pairs (dx, dy) after the column, an unpaired last piece ignored; two pieces place nothing.
            for (std::size_t k = 1; k + 1 < pieces.size(); k += 2) {
                out.push_back({x + static_cast<float>(parse_int(pieces[k])),
                               y + static_cast<float>(parse_int(pieces[k + 1]))});
            }
        }
    }
    return out;
}

std::vector<TileGroup> read_tile_groups(std::string_view text) {
    std::vector<TileGroup> groups;
    std::vector<std::string> pieces = split(text, '#');
    // Piece 0 is the header, so groups begin at 1.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::vector<std::string> parts = split(pieces[i], '+');
        // The word arrives with a space before it and a line break after it; tile_kind compares
        // exactly, so both must go first.
        TileGroup g{tile_kind(trim(parts[0])), {}};
        std::vector<std::string> entries(parts.begin() + 1, parts.end());
        g.positions = group_positions(g.kind, entries);
        groups.push_back(std::move(g));
    }
    return groups;
}

}  // namespace kb::tank
