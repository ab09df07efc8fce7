/*
 * Turns battle state into text cut by "#", "+" and "-", and reads the other device's text back
 * into plain structs. No function keeps state between calls. Map and player 1 texts go through
 * `split_sections` and then item by item at "-", while player 2's two texts are cut at "+"
 * directly. Coordinates are read by `strict_int` or `strict_real`, so a bad one is told apart from
 * a real 0. Where an item's position is its identity (cells, enemies), an unreadable item keeps
 * its place; the event parsers leave such items out. The lists handed back are capped.
 */
#include "battle/exchange/battle_messages.h"

#include <algorithm>
#include <cmath>

#include "platform/core/numeric.h"

namespace kb::battle {

namespace {

/// Every "," becomes "." (a sender's last step, so no decimal comma can reach the other device).
std::string with_points(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

/// A number that reads whole, or nothing: an item with a number that does not parse is skipped, it does
/// not become 0.
std::optional<int> strict_int(std::string_view text) {
    // Parsed twice with different fallbacks: a readable number gives the same answer both times, a
    // bad one gives 1 and then 2. A single fallback could not be told from a text that really
    // holds that number.
    const int a = parse_int(text, 1);
    if (a != parse_int(text, 2))
        return std::nullopt;
    return a;
}
std::optional<float> strict_real(std::string_view text) {
    // The same two-fallback test as `strict_int`. A NaN differs even from itself, so it is refused
    // here too; an infinity equals itself and passes, which is why `clock_of` tests for it.
    const double a = parse_real(text, 1.0);
    if (a != parse_real(text, 2.0))
        return std::nullopt;
    return static_cast<float>(a);
}

/// A match clock: a finite number of seconds, not below 0.
std::optional<float> clock_of(std::string_view text) {
    std::optional<float> clock = strict_real(text);
    if (!clock || !std::isfinite(*clock) || *clock < 0.0f)
        return std::nullopt;
    return clock;
}

/// "#" tag "+" x "+" y "+" direction "+" speed, then "+die" once dead: the head both players' state
/// messages share.
std::string state_head(const char* tag, float x, float y, const std::string& direction, float speed,
                       bool dead) {
    // Player 2's clock and player 1's "#ene" section are appended after this head, so the position
    // of "die" (fifth after the tag) is the same for both players.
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

std::vector<Section> split_sections(std::string_view text) {
    std::vector<Section> sections;
    std::vector<std::string> pieces = split(trim(text), '#');
    // Piece 0 is whatever stands before the first "#", so it is skipped. "#lv+3#enemy+1-2-5" gives
    // the words "lv" and "enemy" with the items "3" and "1-2-5". `items.front()` relies on `split`
    // returning at least one piece even for empty text; a lone "#" yields a section with an empty
    // word, which no parser here matches.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::vector<std::string> items = split(pieces[i], '+');
        Section section;
        section.word = std::string(trim(items.front()));
        section.items.assign(std::make_move_iterator(items.begin() + 1),
                             std::make_move_iterator(items.end()));
        sections.push_back(std::move(section));
    }
    return sections;
}

// 1. Map text ---------------------------------------------------------------------------------------------

std::string build_map_text(const MapText& map) {
    std::string out = "#lv+" + std::to_string(map.level) + "#brick";
    // A floor cell takes at most 20 characters ("+nomove_offoff-16-10"), so 187 of them need 3740
    // and the text usually grows without reallocating. Longer words still work.
    out.reserve(4096);
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            std::size_t index = static_cast<std::size_t>(row * kMapColumns + column);
            // The two branches meet in a temporary string, which the reference keeps alive for
            // this pass of the loop. Row 2, column 3 is index 2 * 17 + 3 = 37 and is written as
            // "+word-3-2".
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

MapText parse_map_text(std::string_view text) {
    MapText map;
    // Filled up front so that a short or absent "brick" section still leaves 187 entries, the
    // unread ones empty.
    map.cells.assign(kMapCells, std::string());
    for (const Section& section : split_sections(text)) {
        if (section.word == "lv") {
            // A bare "lv", an unreadable number and "0" all end below 1 here and so become level
            // 1.
            int level = section.items.empty() ? 0 : parse_int(section.items.front(), 0);
            map.level = level > 0 ? level : 1;
        } else if (section.word == "brick") {
            // The cell comes from the item's position alone: the 38th item fills index 37, and the
            // column and row written behind its word are not read. Items past 187 are ignored and,
            // unlike enemies, not counted in `dropped`.
            std::size_t n = std::min<std::size_t>(section.items.size(), kMapCells);
            for (std::size_t i = 0; i < n; ++i) {
                std::string_view item = section.items[i];
                map.cells[i] = std::string(trim(item.substr(0, item.find('-'))));
            }
        } else if (section.word == "enemy") {
            for (const std::string& item : section.items) {
                // Tested before the item is parsed, so unreadable enemies use up places too.
                // Skipping them instead would shift the number of each enemy behind them.
                if (map.enemies.size() >= kMaxMapEnemies) {
                    ++map.dropped;
                    continue;
                }
                std::vector<std::string> f = split(item, '-');
                EnemySpawn e;
                std::optional<int> kind = strict_int(f[0]);
                std::optional<int> x = f.size() > 1 ? strict_int(f[1]) : std::nullopt;
                std::optional<int> y = f.size() > 2 ? strict_int(f[2]) : std::nullopt;
                // All three numbers must read. "2-5" is kept as kind 2, x 5, y 0 with `valid`
                // false, so check `valid` before using the fields.
                e.valid = kind && x && y;
                e.kind = kind.value_or(0);
                e.x = x.value_or(0);
                e.y = y.value_or(0);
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
        // Written before the test for a missing enemy, so that one still leaves an empty item:
        // enemies at (1, 2) and (3, 4) with a gone one between give "+1-2-u++3-4-d", and the last
        // is still third.
        out += '+';
        if (!e)
            continue;
        out += number_text(e->x) + '-' + number_text(e->y) + '-' + e->direction;
    }
    return with_points(std::move(out));
}

Player1StateReport parse_player1_state(std::string_view text) {
    Player1StateReport report;
    for (const Section& section : split_sections(text)) {
        // The section's items counted with its first word, as the rules count them.
        std::size_t count = section.items.size() + 1;
        // In "#pl1+3.5+2+u+4+die" the count is 6, with "die" at `items[4]`; an index into `items`
        // is always two below the count that guards it. If just one coordinate reads, the other is
        // stored as 0, so `has_position` decides whether the pair may be used.
        if (section.word == "pl1" && count >= 4) {
            std::optional<float> x = strict_real(section.items[0]);
            std::optional<float> y = strict_real(section.items[1]);
            report.has_position = x && y;
            report.x = x.value_or(0.0f);
            report.y = y.value_or(0.0f);
            report.direction = std::string(trim(section.items[2]));
            if (count >= 5)
                report.speed = strict_real(section.items[3]);
            report.dead = count >= 6 && trim(section.items[4]) == "die";
        } else if (section.word == "ene") {
            report.has_enemies = true;
            // A later "ene" section replaces an earlier one rather than adding to it. A bare
            // "#ene" sets `has_enemies` with both lists empty.
            report.enemies.clear();
            report.enemies_gone.clear();
            for (const std::string& item : section.items) {
                if (report.enemies.size() >= kMaxMapEnemies)
                    break;
                std::vector<std::string> f = split(item, '-');
                // Pushed before the item is parsed, so both lists stay the same length. It
                // separates two cases that look alike in `enemies`: an empty item means the enemy
                // is gone, an unreadable one only that its state is unknown.
                report.enemies_gone.push_back(trim(item).empty());
                std::optional<float> x = f.size() >= 2 ? strict_real(f[0]) : std::nullopt;
                std::optional<float> y = f.size() >= 2 ? strict_real(f[1]) : std::nullopt;
                if (!x || !y) {
                    report.enemies.emplace_back();
                    continue;
                }
                EnemyState e;
                e.x = *x;
                e.y = *y;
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
    // Each non-empty argument must bring its own leading "+" (and `shake` its own "#"), or its
    // text would fuse with the section word before it. The line breaks are harmless to the words,
    // since `split_sections` trims them.
    std::string out = "#bom";
    out += bombs;
    out += "\n#brick";
    out += bricks;
    out += "\n#enemy";
    out += enemies;
    out += shake;
    return with_points(std::move(out));
}

std::optional<BombEvent> parse_bomb_item(std::string_view item) {
    std::vector<std::string> f = split(item, '-');
    BombEvent e;
    std::string_view word = trim(f[0]);
    // "enable-3.5-4" is a bomb placed at (3.5, 4); a fourth field after "enable" is ignored. Other
    // words need the angle as fourth field. Both shapes hold x and y in fields 1 and 2, so these
    // are read once below.
    if (word == "enable" && f.size() >= 3) {
        e.placed = true;
    } else if (f.size() >= 4) {
        std::optional<int> angle = strict_int(f[3]);
        if (!angle)
            return std::nullopt;
        e.piece = std::string(word);
        e.angle = *angle;
    } else {
        return std::nullopt;
    }
    std::optional<float> x = strict_real(f[1]);
    std::optional<float> y = strict_real(f[2]);
    if (!x || !y)
        return std::nullopt;
    e.x = *x;
    e.y = *y;
    return e;
}

std::optional<BrickEvent> parse_brick_item(std::string_view item) {
    std::vector<std::string> f = split(item, '-');
    BrickEvent e;
    e.word = std::string(trim(f[0]));
    // Pick-up words are tested first because they need only two fields: "speed-2.5" would fail the
    // three-field test for cell changes further down.
    if (e.word == "speed" || e.word == "di_xuyen" || e.word == "bom_max" || e.word == "bom_dai") {
        if (f.size() < 2)
            return std::nullopt;
        if (e.word == "speed") {
            std::optional<float> v = strict_real(f[1]);
            if (!v)
                return std::nullopt;
            e.kind = BrickEvent::Kind::Speed;
            e.value = *v;
        } else if (e.word == "di_xuyen") {
            // The second field has to be present but its content is not read.
            e.kind = BrickEvent::Kind::WalkThrough;
            e.value = 1.0f;
        } else {
            std::optional<int> n = strict_int(f[1]);
            if (!n)
                return std::nullopt;
            e.kind = e.word == "bom_max" ? BrickEvent::Kind::BombMax : BrickEvent::Kind::BombLength;
            e.value = static_cast<float>(*n);
        }
        return e;
    }
    if (f.size() < 3)
        return std::nullopt;
    std::optional<int> x = strict_int(f[1]);
    std::optional<int> y = strict_int(f[2]);
    if (!x || !y)
        return std::nullopt;
    // Any other word counts as a cell change and is passed on in `word`. The cell is returned as
    // written, not compared with the map's columns and rows.
    e.kind = BrickEvent::Kind::Cell;
    e.x = *x;
    e.y = *y;
    return e;
}

std::optional<EnemyDeath> parse_enemy_death(std::string_view item) {
    // Field 0 is not looked at: position comes from fields 1 and 2, the enemy's number from field
    // 3. One unreadable number among them discards the whole item.
    std::vector<std::string> f = split(item, '-');
    if (f.size() < 4)
        return std::nullopt;
    std::optional<float> x = strict_real(f[1]);
    std::optional<float> y = strict_real(f[2]);
    std::optional<int> number = strict_int(f[3]);
    if (!x || !y || !number)
        return std::nullopt;
    EnemyDeath d;
    d.x = *x;
    d.y = *y;
    d.number = *number;
    return d;
}

Player1Events parse_player1_events(std::string_view text) {
    Player1Events events;
    // Declared outside the section loop, so repeated "bom" sections share one allowance. Bombs and
    // pieces are counted apart (256 and 256 * 21 = 5376), so many pieces cannot crowd out a placed
    // bomb, yet both go into one list to keep their order.
    std::size_t placed = 0, pieces = 0;
    // True while a kind is under its cap; an item past it is counted dropped.
    auto room = [&events](std::size_t& count, std::size_t cap) {
        if (count >= cap) {
            ++events.dropped;
            return false;
        }
        ++count;
        return true;
    };
    for (const Section& section : split_sections(text)) {
        if (section.word == "bom") {
            for (const std::string& item : section.items) {
                std::optional<BombEvent> e = parse_bomb_item(item);
                // `room` runs only for a readable item, so an unreadable one neither takes a place
                // nor counts as dropped.
                if (e &&
                    room(e->placed ? placed : pieces, e->placed ? kMaxBombsPerMessage : kMaxPiecesPerMessage))
                    events.bombs.push_back(std::move(*e));
            }
        } else if (section.word == "brick") {
            for (const std::string& item : section.items) {
                // Here `room` comes before parsing, so `brick_items` includes unreadable items,
                // and those past the cap of 187 * 3 = 561 count as dropped unparsed.
                if (!room(events.brick_items, kMaxBricksPerMessage))
                    continue;
                if (std::optional<BrickEvent> e = parse_brick_item(item))
                    events.bricks.push_back(std::move(*e));
            }
        } else if (section.word == "enemy") {
            for (const std::string& item : section.items) {
                // A throwaway copy for `room` to increment; the real count is the size of
                // `deaths`, which grows with the push.
                std::size_t deaths = events.deaths.size();
                std::optional<EnemyDeath> d = parse_enemy_death(item);
                if (d && room(deaths, kMaxMapEnemies))
                    events.deaths.push_back(*d);
            }
        } else if (section.word == "chaos") {
            events.shake = true;
        }
    }
    return events;
}

// 4. Player 2 state ---------------------------------------------------------------------------------------

std::string build_player2_state(const Player2State& s) {
    std::string out = state_head("pl2", s.x, s.y, s.direction, s.speed, s.dead);
    if (s.clock)
        out += '+' + format_short(*s.clock);
    return with_points(std::move(out));
}

Player2StateReport parse_player2_state(std::string_view text) {
    Player2StateReport report;
    // Cut without `split_sections`, so item 0 is the "#pl2" tag, which is not checked, and x is
    // item 1, where player 1's parser has it at 0.
    std::vector<std::string> items = split(trim(text), '+');
    if (items.size() >= 3) {
        std::optional<float> x = strict_real(items[1]);
        std::optional<float> y = strict_real(items[2]);
        report.has_position = x && y;
        report.x = x.value_or(0.0f);
        report.y = y.value_or(0.0f);
    }
    if (items.size() >= 4)
        report.direction = std::string(trim(items[3]));
    if (items.size() >= 5)
        report.speed = strict_real(items[4]);
    report.dead = items.size() >= 6 && trim(items[5]) == "die";
    // The clock is the item after the speed, or after "die" when dead; the last item either way.
    const std::size_t clock_item = report.dead ? 6 : 5;
    // Only an exact count is accepted. "#pl2+3+4+u+2.5+61" has 6 items and its clock at 5; with
    // "+die" before the 61 there are 7 and it is at 6. Dead without a clock gives 6 items where 7
    // are needed, so "die" is never tried as a clock.
    if (items.size() == clock_item + 1)
        report.clock = clock_of(items[clock_item]);
    return report;
}

// 5. Player 2 events --------------------------------------------------------------------------------------

std::string player2_bomb_item(int x, int y, std::optional<float> clock) {
    std::string item = '+' + std::to_string(x) + '-' + std::to_string(y);
    if (clock)
        item += '-' + format_short(*clock);
    return with_points(std::move(item));
}

std::vector<Player2Event> parse_player2_events(std::string_view text, std::size_t* dropped) {
    std::vector<Player2Event> events;
    std::size_t bombs = 0;
    std::vector<std::string> items = split(trim(text), '+');
    // Items begin with "+", so the piece before the first one is skipped: "+3-4-61+chaos" gives a
    // bomb at (3, 4) with clock 61, then a death.
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::vector<std::string> f = split(items[i], '-');
        Player2Event e;
        if (f.size() >= 2) {
            std::optional<int> x = strict_int(f[0]);
            std::optional<int> y = strict_int(f[1]);
            if (!x || !y)
                continue;
            // Deaths are outside this cap, so a "chaos" behind too many bombs is still reported.
            // `dropped` is added to, not reset, so the caller sets its starting value.
            if (bombs >= kMaxBombsPerMessage) {
                if (dropped)
                    ++*dropped;
                continue;
            }
            ++bombs;
            e.x = *x;
            e.y = *y;
            // An unreadable clock leaves `clock` unset but keeps the bomb.
            if (f.size() >= 3)
                e.clock = clock_of(f[2]);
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
    // The whole trimmed text must match, case included: "ok" with a line break after it passes,
    // "OK" and "okay" do not.
    return trim(text) == kReadyText;
}

std::optional<JoinReply> parse_join_reply(std::string_view text) {
    auto plus = text.find('+');
    if (plus == std::string_view::npos)
        return std::nullopt;
    JoinReply reply;
    reply.state = std::string(trim(text.substr(0, plus)));
    std::string_view rest = text.substr(plus + 1);
    // The prefix ends at a second "+" or at the end of the text: "wait+abc+x" gives state "wait"
    // and prefix "abc". An empty state is accepted, an empty prefix is not.
    reply.prefix = std::string(trim(rest.substr(0, rest.find('+'))));
    if (reply.prefix.empty())
        return std::nullopt;
    return reply;
}

}  // namespace kb::battle
