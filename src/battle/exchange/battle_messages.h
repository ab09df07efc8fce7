#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The six texts two battle devices exchange through the battle server, as plain functions on text: the
/// builders write numbers in short fixed notation with "." whatever the locale, and the parsers are lenient
/// (sections found by their trimmed first word wherever they stand, missing fields leave things unset,
/// nothing throws).
namespace kb::battle {

/// Columns and rows of the battle map, and its number of cells.
inline constexpr int kMapColumns = 17;
inline constexpr int kMapRows = 11;
inline constexpr int kMapCells = kMapColumns * kMapRows;

/// What real play can put in one message; items past these come only from a hostile peer and are dropped.
/// Most enemies of a map: the level table's largest count.
inline constexpr std::size_t kMaxMapEnemies = 15;
/// Most bombs in one message: far beyond what a whole outage can queue with a few bombs lying at once.
inline constexpr std::size_t kMaxBombsPerMessage = 256;
/// Most explosion pieces in one message: per bomb a centre and four rays of at most 5 cells.
inline constexpr std::size_t kMaxPiecesPerMessage = kMaxBombsPerMessage * 21;
/// Most brick items in one message: each cell uncovered, cleared and picked up once.
inline constexpr std::size_t kMaxBricksPerMessage = static_cast<std::size_t>(kMapCells) * 3;

/// A real as a message writes it: shortest float text, fixed notation, "." as the decimal point.
std::string number_text(float value);

/// The sections of a reply after its first "#": each split at "+", `word` the trimmed first item and
/// `items` the rest, untrimmed. The whole text is trimmed first.
struct Section {
    std::string word;
    std::vector<std::string> items;
};
std::vector<Section> split_sections(std::string_view text);

// 1. Map text ("gen.txt") -------------------------------------------------------------------------------

struct EnemySpawn {
    int kind = 0;
    int x = 0;
    int y = 0;
    bool valid = true;  ///< false when a number of the item did not parse (the item keeps its place)
};

struct MapText {
    int level = 1;
    /// Tile word of each cell, index row * 17 + column; a missing item reads as empty text.
    std::vector<std::string> cells;
    /// Enemies in generation order; an item kept even when blank, so later enemies keep their numbers.
    /// At most `kMaxMapEnemies`.
    std::vector<EnemySpawn> enemies;
    std::size_t dropped = 0;  ///< enemy items past `kMaxMapEnemies`, not kept
};

/// "#lv+" level "#brick" then "+" word "-" column "-" row for every cell in row order, "#enemy" then
/// "+" kind "-" x "-" y. Cells beyond `cells` are written as floor ("nomove_offoff").
std::string build_map_text(const MapText& map);
/// Reads a map text; the level is 1 when unreadable or not positive; `cells` always has 187 entries.
MapText parse_map_text(std::string_view text);

// 2. Player 1 state ("pl_1_pos.txt") ----------------------------------------------------------------------

struct EnemyState {
    float x = 0.0f;
    float y = 0.0f;
    std::string direction;  ///< "u", "d", "l" or "r"; empty writes no third field
};

struct Player1State {
    float x = 0.0f;
    float y = 0.0f;
    std::string direction = "no";  ///< "u", "l", "r", "d" or "no"
    float speed = 0.0f;
    bool dead = false;
    /// One entry per enemy of the map text, in order; an empty entry for an enemy that no longer exists.
    std::vector<std::optional<EnemyState>> enemies;
};

/// "#pl1+" x "+" y "+" direction "+" speed ["+die"] "#ene" then per enemy "+" or "+" x "-" y "-" letter.
std::string build_player1_state(const Player1State& state);

/// What a player 1 state message told, field by field, as far as it went.
struct Player1StateReport {
    bool has_position = false;  ///< a "pl1" section with at least four items: x, y (both readable), direction
    float x = 0.0f;
    float y = 0.0f;
    std::string direction;       ///< trimmed
    std::optional<float> speed;  ///< with at least five items
    bool dead = false;           ///< with at least six items, the sixth "die"
    bool has_enemies = false;    ///< an "ene" section was present
    /// One entry per item of the "ene" section, the first `kMaxMapEnemies` only; empty where the item has
    /// fewer than two fields or a number that does not parse.
    std::vector<std::optional<EnemyState>> enemies;
    /// One entry per item of the "ene" section: true where the item is empty (the enemy is gone).
    std::vector<bool> enemies_gone;
};
Player1StateReport parse_player1_state(std::string_view text);

// 3. Player 1 events ("pl_1_ani.txt") --------------------------------------------------------------------

/// The message of one event write: "#bom" bombs "\n#brick" bricks "\n#enemy" enemies, then the shake marker
/// ("#chaos+1" or empty); every "," becomes ".".
std::string build_player1_events(std::string_view bombs, std::string_view bricks, std::string_view enemies,
                                 std::string_view shake);

/// An item of a "bom" section: a bomb placed ("enable-x-y") or an explosion piece ("name-x-y-angle").
struct BombEvent {
    bool placed = false;
    std::string piece;  ///< trimmed piece name for a piece
    float x = 0.0f;
    float y = 0.0f;
    int angle = 0;  ///< degrees, for a piece
};
/// Empty when the item has too few fields (three for "enable", four for a piece).
std::optional<BombEvent> parse_bomb_item(std::string_view item);

/// An item of a "brick" section.
struct BrickEvent {
    enum class Kind { Cell, Speed, WalkThrough, BombMax, BombLength };
    Kind kind = Kind::Cell;
    std::string word;  ///< trimmed first field ("disable", "anim_dinhanh", ...)
    int x = 0;         ///< for a cell change
    int y = 0;
    float value = 0.0f;  ///< new speed, bomb limit or blast length
};
/// Empty when the item has too few fields (two for a pick-up, three for a cell change).
std::optional<BrickEvent> parse_brick_item(std::string_view item);

/// An item of an "enemy" section: enemy `number` died at (x, y).
struct EnemyDeath {
    float x = 0.0f;
    float y = 0.0f;
    int number = 0;  ///< 0 when unreadable
};
/// Empty when the item has fewer than four fields.
std::optional<EnemyDeath> parse_enemy_death(std::string_view item);

/// A read of player 1's events as typed events, each kind in message order: readable items only, and at
/// most what one message of real play holds of each kind (`kMaxBombsPerMessage` bombs placed,
/// `kMaxPiecesPerMessage` pieces, `kMaxBricksPerMessage` brick items, `kMaxMapEnemies` deaths).
struct Player1Events {
    std::vector<BombEvent> bombs;  ///< bombs placed and explosion pieces
    std::vector<BrickEvent> bricks;
    std::vector<EnemyDeath> deaths;
    std::size_t brick_items = 0;  ///< brick items read, readable or not, up to the cap
    bool shake = false;           ///< a "chaos" section
    std::size_t dropped = 0;      ///< readable items past the caps, not kept
};
Player1Events parse_player1_events(std::string_view text);

// 4. Player 2 state ("_pl_2_event.txt") ------------------------------------------------------------------

struct Player2State {
    float x = 0.0f;
    float y = 0.0f;
    std::string direction = "no";
    float speed = 0.0f;
    bool dead = false;
    std::optional<float> clock;  ///< player 2's match clock in seconds, written as the last field
};
/// "#pl2+" x "+" y "+" direction "+" speed ["+die"] ["+" clock]: the clock goes last, so "die" keeps its
/// place and a reader that knows no clock ignores it.
std::string build_player2_state(const Player2State& state);

struct Player2StateReport {
    bool has_position = false;  ///< at least three items, x and y readable
    float x = 0.0f;
    float y = 0.0f;
    std::optional<std::string> direction;  ///< at least four items; trimmed
    std::optional<float> speed;            ///< at least five items
    bool dead = false;                     ///< at least six items, the sixth "die"
    /// The match clock: a last item past the speed (and past "die" when dead) that reads as a finite
    /// number of seconds, not below 0.
    std::optional<float> clock;
};
Player2StateReport parse_player2_state(std::string_view text);

// 5. Player 2 events ("_pl_2_bom.txt") -------------------------------------------------------------------

/// "+" x "-" y ["-" clock]: a bomb player 2 placed at a cell, at its match clock in seconds.
std::string player2_bomb_item(int x, int y, std::optional<float> clock = std::nullopt);
/// "+chaos": player 2 died.
inline constexpr const char* kPlayer2DeathItem = "+chaos";

struct Player2Event {
    bool death = false;  ///< "chaos"
    int x = 0;           ///< bomb cell
    int y = 0;
    std::optional<float> clock;  ///< the third field of a bomb item, read as for the state's clock
};
/// The items in order; items with neither two fields nor the word "chaos" are skipped, and bombs past
/// `kMaxBombsPerMessage` are dropped (counted in `dropped` when given).
std::vector<Player2Event> parse_player2_events(std::string_view text, std::size_t* dropped = nullptr);

// 6. Readiness flag ("_check_ready_2.txt") ---------------------------------------------------------------

inline constexpr const char* kReadyText = "ok";
/// True when the trimmed text is "ok".
bool is_ready_text(std::string_view text);

// Lobby replies -------------------------------------------------------------------------------------------

/// The reply to a join: a state word, "+", the battle prefix.
struct JoinReply {
    std::string state;   ///< trimmed
    std::string prefix;  ///< trimmed
    bool waits() const { return state == "wait"; }
};
/// Empty when the reply has no "+" or names no prefix.
std::optional<JoinReply> parse_join_reply(std::string_view text);

}  // namespace kb::battle
