/*
 * Writes and reads the text messages that the two players' devices exchange. "#" opens a section,
 * "+" separates its items and "-" the fields of an item. The builders join these by hand, and most
 * of the readers cut them apart again with `split`, some of them through `split_sections`. Readers
 * do not throw on short input themselves: a missing field keeps its default, or the item is
 * reported as absent, so callers check the flags and optionals they get back.
 */
#include "battle/battle_messages.h"

#include <algorithm>

#include "platform/core/numeric.h"

namespace kb::battle {

namespace {

/// Every "," becomes "." (a sender's last step, so no decimal comma can reach the other device).
std::string with_points(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

/// "#" tag "+" x "+" y "+" direction "+" speed, then "+die" once dead: the head both players' state
/// messages share.
std::string state_head(const char* tag, float x, float y, const std::string& direction, float speed,
                       bool dead) {
    std::string out = std::string("#") + tag + '+' + format_short(x) + '+' + format_short(y) + '+' +
                      direction + '+' + format_short(speed);
    if (dead)
        out += "+die";
    return out;
}

}  // namespace

std::string number_text(float value) {
    return format_short(value);
}

// Cuts "#lv+3#brick+a+b" into the section "lv" with the item "3" and the section "brick" with "a"
// and "b". Only the section's word is trimmed; items keep their white space, so readers that
// compare them trim them first.
std::vector<Section> split_sections(std::string_view text) {
    std::vector<Section> sections;
    std::vector<std::string> pieces = split(trim(text), '#');
    // Starts at 1 because piece 0 is whatever stands before the first "#".
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::vector<std::string> items = split(pieces[i], '+');
        Section section;
        section.word = std::string(trim(items.front()));
        // The items are moved out from the second on; the first was copied into `word` above.
        section.items.assign(std::make_move_iterator(items.begin() + 1),
                             std::make_move_iterator(items.end()));
        sections.push_back(std::move(section));
    }
    return sections;
}

// 1. Map text ---------------------------------------------------------------------------------------------

std::string build_map_text(const MapText& map) {
    std::string out = "#lv+" + std::to_string(map.level) + "#brick";
    out.reserve(4096);
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            std::size_t index = static_cast<std::size_t>(row * kMapColumns + column);
            // Cells missing from a short list are written as "nomove_offoff", so the text has an
            // item for each place on the map. The conditional makes a temporary string, which the
            // reference keeps alive for this pass of the loop.
            const std::string& word =
                index < map.cells.size() ? map.cells[index] : std::string("nomove_offoff");
            out += '+';
            out += word;
            out += '-' + std::to_string(column) + '-' + std::to_string(row);
        }
    }
    out += "#enemy";
    for (const EnemySpawn& e : map.enemies)
        out += '+' + std::to_string(e.kind) + '-' + std::to_string(e.x) + '-' + std::to_string(e.y);
    return out;
}

// The result has `kMapCells` cells whatever the text holds: places without an item stay empty and
// surplus items are ignored. An item's place in the list decides its cell; the column and row
// written behind the word are not read.
MapText parse_map_text(std::string_view text) {
    MapText map;
    map.cells.assign(kMapCells, std::string());
    for (const Section& section : split_sections(text)) {
        if (section.word == "lv") {
            int level = section.items.empty() ? 0 : parse_int(section.items.front(), 0);
            // A level that is missing, unreadable, zero or negative becomes 1.
            map.level = level > 0 ? level : 1;
        } else if (section.word == "brick") {
            std::size_t n = std::min<std::size_t>(section.items.size(), kMapCells);
            for (std::size_t i = 0; i < n; ++i) {
                std::string_view item = section.items[i];
                // Keeps the part before the first "-", so "nomove_offoff-3-2" gives
                // "nomove_offoff". Without a "-" the whole item is the word.
                map.cells[i] = std::string(trim(item.substr(0, item.find('-'))));
            }
        } else if (section.word == "enemy") {
            for (const std::string& item : section.items) {
                std::vector<std::string> f = split(item, '-');
                EnemySpawn e;
                e.kind = parse_int(f[0]);
                e.x = f.size() > 1 ? parse_int(f[1]) : 0;
                e.y = f.size() > 2 ? parse_int(f[2]) : 0;
                map.enemies.push_back(e);
            }
        }
    }
    return map;
}

// 2. Player 1 state ---------------------------------------------------------------------------------------

std::string build_player1_state(const Player1State& s) {
    std::string out = state_head("pl1", s.x, s.y, s.direction, s.speed, s.dead) + "#ene";
    for (const std::optional<EnemyState>& e : s.enemies) {
        // Written for an empty slot too, so that later enemies keep their index: a first and third
        // enemy with none between give "+A++B", and the reader turns the empty item back into an
        // empty slot.
        out += '+';
        if (!e)
            continue;
        out += number_text(e->x) + '-' + number_text(e->y) + '-' + e->direction;
    }
    return with_points(std::move(out));
}

// The two flags tell the caller which sections arrived, so defaults are not taken for a reported
// position or an empty enemy list.
Player1StateReport parse_player1_state(std::string_view text) {
    Player1StateReport report;
    for (const Section& section : split_sections(text)) {
        // The section's items counted with its first word, as the rules count them.
        std::size_t count = section.items.size() + 1;
        if (section.word == "pl1" && count >= 4) {
            report.has_position = true;
            report.x = static_cast<float>(parse_real(section.items[0]));
            report.y = static_cast<float>(parse_real(section.items[1]));
            report.direction = std::string(trim(section.items[2]));
            if (count >= 5)
                report.speed = static_cast<float>(parse_real(section.items[3]));
            // In "#pl1+4+6+up+2+die" the word and five items make a count of 6, and "die" is item
            // 4. Without a speed in front of it, "die" would be read as the speed.
            report.dead = count >= 6 && trim(section.items[4]) == "die";
        } else if (section.word == "ene") {
            report.has_enemies = true;
            // If the section comes twice, the last one counts instead of both being joined.
            report.enemies.clear();
            for (const std::string& item : section.items) {
                std::vector<std::string> f = split(item, '-');
                if (f.size() < 2) {
                    report.enemies.emplace_back();
                    continue;
                }
                EnemyState e;
                e.x = static_cast<float>(parse_real(f[0]));
                e.y = static_cast<float>(parse_real(f[1]));
                if (f.size() > 2)
                    e.direction = f[2];
                report.enemies.emplace_back(std::move(e));
            }
        }
    }
    return report;
}

// 3. Player 1 events --------------------------------------------------------------------------------------

std::string build_player1_events(std::string_view bombs, std::string_view bricks, std::string_view enemies,
                                 std::string_view shake) {
    // The arguments are appended as they are, so each list must bring the "+" in front of its
    // items. `shake` follows the enemies without a header and needs its own separator as well.
    std::string out = "#bom";
    out += bombs;
    out += "\n#brick";
    out += bricks;
    out += "\n#enemy";
    out += enemies;
    out += shake;
    return with_points(std::move(out));
}

// Reads two forms: "enable-x-y" for a bomb placed, and "piece-x-y-angle" for a part of a blast.
// "enable" is tested first, so further fields after its position do not turn it into a piece.
std::optional<BombEvent> parse_bomb_item(std::string_view item) {
    std::vector<std::string> f = split(item, '-');
    BombEvent e;
    std::string_view word = trim(f[0]);
    if (word == "enable" && f.size() >= 3) {
        e.placed = true;
    } else if (f.size() >= 4) {
        e.piece = std::string(word);
        e.angle = parse_int(f[3]);
    } else {
        return std::nullopt;
    }
    e.x = static_cast<float>(parse_real(f[1]));
    e.y = static_cast<float>(parse_real(f[2]));
    return e;
}

// Four words carry a value for the player, as in "speed-2"; any other word is a map cell with its
// column and row, as in "word-3-5". An item with too few fields for its form gives nothing.
std::optional<BrickEvent> parse_brick_item(std::string_view item) {
    std::vector<std::string> f = split(item, '-');
    BrickEvent e;
    e.word = std::string(trim(f[0]));
    if (e.word == "speed" || e.word == "di_xuyen" || e.word == "bom_max" || e.word == "bom_dai") {
        if (f.size() < 2)
            return std::nullopt;
        if (e.word == "speed") {
            e.kind = BrickEvent::Kind::Speed;
            e.value = static_cast<float>(parse_real(f[1]));
        } else if (e.word == "di_xuyen") {
            // The second field must be present but is not read: the value is 1 whatever it says.
            e.kind = BrickEvent::Kind::WalkThrough;
            e.value = 1.0f;
        } else {
            e.kind = e.word == "bom_max" ? BrickEvent::Kind::BombMax : BrickEvent::Kind::BombLength;
            e.value = static_cast<float>(parse_int(f[1]));
        }
        return e;
    }
    if (f.size() < 3)
        return std::nullopt;
    e.kind = BrickEvent::Kind::Cell;
    e.x = parse_int(f[1]);
    e.y = parse_int(f[2]);
    return e;
}

// Takes position and number from fields 1 to 3. Field 0 is not looked at, but it has to be there
// for the others to fall in place.
std::optional<EnemyDeath> parse_enemy_death(std::string_view item) {
    std::vector<std::string> f = split(item, '-');
    if (f.size() < 4)
        return std::nullopt;
    EnemyDeath d;
    d.x = static_cast<float>(parse_real(f[1]));
    d.y = static_cast<float>(parse_real(f[2]));
    d.number = parse_int(f[3]);
    return d;
}

// 4. Player 2 state ---------------------------------------------------------------------------------------

std::string build_player2_state(const Player2State& s) {
    return with_points(state_head("pl2", s.x, s.y, s.direction, s.speed, s.dead));
}

// Splits at "+" directly, so item 0 is the tag, which is not checked, and the fields sit one index
// higher than in `parse_player1_state`. A position is accepted without a direction here, while
// player 1's needs all three.
Player2StateReport parse_player2_state(std::string_view text) {
    Player2StateReport report;
    std::vector<std::string> items = split(trim(text), '+');
    if (items.size() >= 3) {
        report.has_position = true;
        report.x = static_cast<float>(parse_real(items[1]));
        report.y = static_cast<float>(parse_real(items[2]));
    }
    if (items.size() >= 4)
        report.direction = std::string(trim(items[3]));
    if (items.size() >= 5)
        report.speed = static_cast<float>(parse_real(items[4]));
    report.dead = items.size() >= 6 && trim(items[5]) == "die";
    return report;
}

// 5. Player 2 events --------------------------------------------------------------------------------------

std::string player2_bomb_item(int x, int y) {
    // The leading "+" lets items be strung together: "+3-5+4-5" reads back as two events.
    return '+' + std::to_string(x) + '-' + std::to_string(y);
}

// Item 0, the text before the first "+", is skipped. Two numbers place a bomb, the single word
// "chaos" reports the death, and anything else is passed over without stopping the rest.
std::vector<Player2Event> parse_player2_events(std::string_view text) {
    std::vector<Player2Event> events;
    std::vector<std::string> items = split(trim(text), '+');
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::vector<std::string> f = split(items[i], '-');
        Player2Event e;
        if (f.size() >= 2) {
            e.x = parse_int(f[0]);
            e.y = parse_int(f[1]);
        } else if (trim(items[i]) == "chaos") {
            e.death = true;
        } else {
            continue;
        }
        events.push_back(e);
    }
    return events;
}

// 6. Readiness and lobby replies --------------------------------------------------------------------------

bool is_ready_text(std::string_view text) {
    return trim(text) == kReadyText;
}

// Reads "state+prefix", ignoring whatever follows a second "+": "a+b+c" gives the state "a" and
// the prefix "b". The state may be empty, but a reply without a prefix counts as no reply.
std::optional<JoinReply> parse_join_reply(std::string_view text) {
    auto plus = text.find('+');
    if (plus == std::string_view::npos)
        return std::nullopt;
    JoinReply reply;
    reply.state = std::string(trim(text.substr(0, plus)));
    std::string_view rest = text.substr(plus + 1);
    reply.prefix = std::string(trim(rest.substr(0, rest.find('+'))));
    if (reply.prefix.empty())
        return std::nullopt;
    return reply;
}

}  // namespace kb::battle
