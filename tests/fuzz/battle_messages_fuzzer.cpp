// The battle texts come from the other device through the battle server: every parser takes any bytes
// without a crash, and the map text always gives a whole map.
#include <string>

#include "battle/exchange/battle_messages.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    namespace b = kb::battle;
    const std::string_view text = kb::fuzz::as_text(data, size);

    b::MapText map = b::parse_map_text(text);
    require(map.cells.size() == static_cast<std::size_t>(b::kMapCells), "a map text gives every cell");
    require(map.level >= 1, "the level is positive");
    b::MapText again = b::parse_map_text(b::build_map_text(map));
    require(again.level == map.level, "a built map text keeps its level");

    require(map.enemies.size() <= b::kMaxMapEnemies, "a map holds no more enemies than real play makes");

    b::Player1StateReport p1 = b::parse_player1_state(text);
    require(p1.has_enemies || p1.enemies.empty(), "enemies only from an enemy section");
    require(p1.enemies.size() <= b::kMaxMapEnemies, "a state lists no more enemies than a map holds");
    b::Player2StateReport p2 = b::parse_player2_state(text);
    require(!p2.clock || *p2.clock >= 0.0f, "a clock is never negative");
    std::size_t bombs = 0;
    for (const b::Player2Event& e : b::parse_player2_events(text))
        bombs += !e.death;
    require(bombs <= b::kMaxBombsPerMessage, "no more bombs than one message of real play");
    b::Player1Events events = b::parse_player1_events(text);
    require(events.bombs.size() <= b::kMaxBombsPerMessage + b::kMaxPiecesPerMessage &&
                events.bricks.size() <= b::kMaxBricksPerMessage && events.deaths.size() <= b::kMaxMapEnemies,
            "player 1's events no more than one message of real play");
    b::is_ready_text(text);
    if (auto join = b::parse_join_reply(text))
        require(!join->prefix.empty(), "a join reply names a prefix");

    // Every item of every section through the item parsers, whatever section it stands in.
    for (const b::Section& section : b::split_sections(text)) {
        for (const std::string& item : section.items) {
            b::parse_bomb_item(item);
            b::parse_brick_item(item);
            b::parse_enemy_death(item);
        }
    }
    return 0;
}
