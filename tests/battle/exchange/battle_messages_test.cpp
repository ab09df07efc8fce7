/*
 * Pins the exact wording of the battle messages and checks how their parsers treat text that is
 * short, padded, malformed or far too long. The build functions turn a map, a player's state or a
 * batch of events into "#section+item-field" text, and the parse functions turn such text back
 * into structs, where a part that could not be read shows as an empty optional, a false flag or a
 * default value. Tables of cases set an input beside its expected report and print the input on
 * failure. The tests keep no state between them; two helpers are shared, one making a sample map
 * and one checking numbers under two different locales.
 */
#include "battle/exchange/battle_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/numeric.h"
#include "support/decimal_comma_locale.h"

namespace kb::battle {
namespace {

// Cells are pushed row by row, so cell (column, row) sits at row * kMapColumns + column. The round
// trip compares the whole vector, so the builder and the parser must keep to this same order.
MapText sample_map() {
    MapText map;
    map.level = 3;
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            // Stone forms the border and the cells where both indices are even. Inside, (2, 2) is
            // stone, (1, 2) is brick because 1 + 2 divides by 3, and (1, 1) is left as
            // "nomove_offoff", so the map holds three different tile words.
            bool stone = row == 0 || column == 0 || row == kMapRows - 1 || column == kMapColumns - 1 ||
                         (row % 2 == 0 && column % 2 == 0);
            map.cells.push_back(stone                     ? "nomoveB_stone"
                                : (column + row) % 3 == 0 ? "nomoveB_brick"
                                                          : "nomove_offoff");
        }
    }
    // Each spawn is kind, x, y, the order in which the text writes it: {4, 15, 9} becomes
    // "+4-15-9". The values differ within a spawn, so swapped fields would show up.
    map.enemies = {{0, 5, 3}, {4, 15, 9}, {2, 7, 1}};
    return map;
}

TEST(BattleMessagesTest, MapTextRoundTripsAndBeginsAsWritten) {
    MapText map = sample_map();
    std::string text = build_map_text(map);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The column comes before the row in an item: the second cell is "1-0".
    EXPECT_EQ(text.rfind("#lv+3#brick+nomoveB_stone-0-0+nomoveB_stone-1-0", 0), 0u) << text.substr(0, 60);
    // The last cell carries column 16 and row 10, so this also fixes the grid at 17 by 11, and
    // checks that the enemies follow the bricks directly.
    EXPECT_NE(text.find("+nomoveB_stone-16-10#enemy+0-5-3+4-15-9+2-7-1"), std::string::npos);
    MapText back = parse_map_text(text);
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.cells, map.cells);
    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(back.enemies.size(), 3u);
    EXPECT_EQ(back.enemies[1].kind, 4);
    EXPECT_EQ(back.enemies[1].x, 15);
    EXPECT_EQ(back.enemies[1].y, 9);
}

// Nothing in a map text makes the parser refuse it: the caller gets a full grid and a positive
// level whatever arrives, so bad input shows only as defaults and blank cells.
TEST(BattleMessagesTest, MapTextIsReadLeniently) {
    struct Case {
        const char* text;
        int level;
        const char* cell0;  // tile word of cell (0, 0)
        const char* cell1;  // of cell (1, 0)
        std::size_t enemies;
    };
    // A level that is missing, unreadable, zero or negative becomes 1. Text before the first "#"
    // is passed over. In "#enemy++1" the two items are "" and "1", hence two enemies. A brick item
    // without coordinates still fills the cell of its place in the list, as the last case shows
    // for cells 0 and 1.
    const Case cases[] = {
        // Sections in any order, white space around the words and the numbers.
        {"  #enemy+1-3-5#brick+ nomoveB_brick -0-0+nomoveB_stone-1-0\n#lv+ 4\n", 4, "nomoveB_brick",
         "nomoveB_stone", 1},
        {"#lv+x#brick+nomoveB_brick-0-0", 1, "nomoveB_brick", "", 0},  // unreadable level
        {"#lv+0#brick", 1, "", "", 0},                                 // level 0
        {"#lv+-3", 1, "", "", 0},                                      // no positive level
        {"#lv", 1, "", "", 0},                                         // no level at all
        {"", 1, "", "", 0},
        {"garbage before#lv+2#enemy++1", 2, "", "", 2},  // a blank enemy keeps its place
        {"#brick+nomoveB_brick+nomoveB_brick", 1, "nomoveB_brick", "nomoveB_brick", 0},  // no fields
    };
    for (const Case& c : cases) {
        MapText map = parse_map_text(c.text);
        EXPECT_EQ(map.level, c.level) << c.text;
        // The grid has its full size even for an empty text, with empty words where nothing was
        // given. Code that indexes cells relies on this.
        ASSERT_EQ(map.cells.size(), static_cast<std::size_t>(kMapCells)) << c.text;
        EXPECT_EQ(map.cells[0], c.cell0) << c.text;
        EXPECT_EQ(map.cells[1], c.cell1) << c.text;
        EXPECT_EQ(map.enemies.size(), c.enemies) << c.text;
    }
    // An enemy with fields missing reads them as 0; too many brick items are ignored.
    MapText map = parse_map_text("#enemy+3-7#brick" + std::string(300 * 16, '+'));
    ASSERT_EQ(map.enemies.size(), 1u);
    EXPECT_EQ(map.enemies[0].kind, 3);
    EXPECT_EQ(map.enemies[0].x, 7);
    EXPECT_EQ(map.enemies[0].y, 0);
    // The 4800 plus signs make 4800 blank brick items against 187 cells; the surplus must not grow
    // the vector.
    EXPECT_EQ(map.cells.size(), static_cast<std::size_t>(kMapCells));
}

TEST(BattleMessagesTest, Player1StateAsInTheExample) {
    Player1State s;
    s.x = 3.25f;
    s.y = 1.0f;
    s.direction = "r";
    s.speed = 3.2f;
    // The middle enemy is gone. It is written as an empty item, which gives the "++" in the text,
    // so the third enemy keeps index 2 on the reading side.
    s.enemies = {EnemyState{5.0f, 3.0f, "l"}, std::nullopt, EnemyState{9.5f, 7.0f, "u"}};
    const std::string text = "#pl1+3.25+1+r+3.2#ene+5-3-l++9.5-7-u";
    EXPECT_EQ(build_player1_state(s), text);

    Player1StateReport r = parse_player1_state(text);
    EXPECT_TRUE(r.has_position);
    EXPECT_FLOAT_EQ(r.x, 3.25f);
    EXPECT_FLOAT_EQ(r.y, 1.0f);
    EXPECT_EQ(r.direction, "r");
    // The speed is optional, so its presence is asserted before it is dereferenced; the enemies
    // below are treated likewise.
    ASSERT_TRUE(r.speed.has_value());
    EXPECT_FLOAT_EQ(*r.speed, 3.2f);
    EXPECT_FALSE(r.dead);
    ASSERT_EQ(r.enemies.size(), 3u);
    ASSERT_TRUE(r.enemies[0].has_value());
    EXPECT_FLOAT_EQ(r.enemies[0]->x, 5.0f);
    EXPECT_EQ(r.enemies[0]->direction, "l");
    EXPECT_FALSE(r.enemies[1].has_value()) << "an enemy gone keeps its place";
    ASSERT_TRUE(r.enemies[2].has_value());
    EXPECT_FLOAT_EQ(r.enemies[2]->x, 9.5f);
    EXPECT_FLOAT_EQ(r.enemies[2]->y, 7.0f);

    s.dead = true;
    s.enemies.clear();
    s.direction = "no";
    // "die" comes after the speed and before the enemies' section. With no enemies the "#ene" mark
    // is still written, which lets a reader tell an empty list from a message that says nothing
    // about enemies.
    EXPECT_EQ(build_player1_state(s), "#pl1+3.25+1+no+3.2+die#ene");
    EXPECT_TRUE(parse_player1_state("#pl1+3.25+1+no+3.2+ die \n#ene").dead);
}

TEST(BattleMessagesTest, Player1StateWithFieldsMissingAppliesWhatItHas) {
    struct Case {
        const char* text;
        bool position;
        bool speed;
        bool dead;
        bool enemies;
        std::size_t enemy_count;
    };
    // The item counts in these notes include the section word, so "#pl1+3+4" has three. Player 1's
    // position needs x, y and a direction together; the speed and "die" are further items that may
    // be absent. "#ene" alone reports enemies with a count of 0, while an empty text reports none
    // at all.
    const Case cases[] = {
        {"#pl1+3+4", false, false, false, false, 0},           // three items: no position
        {"#pl1+3+4+u", true, false, false, false, 0},          // position and direction
        {"#pl1+3+4+u+2.5", true, true, false, false, 0},       // and speed
        {"#pl1+3+4+u+2.5+dead", true, true, false, false, 0},  // a sixth item that is not "die"
        {"#ene+1-2-u+7+3-4", false, false, false, true, 3},    // an item with one field is skipped
        {"#ene", false, false, false, true, 0},
        {"", false, false, false, false, 0},
        {"pl1+3+4+u+2", false, false, false, false, 0},  // no section mark
    };
    for (const Case& c : cases) {
        Player1StateReport r = parse_player1_state(c.text);
        EXPECT_EQ(r.has_position, c.position) << c.text;
        EXPECT_EQ(r.speed.has_value(), c.speed) << c.text;
        EXPECT_EQ(r.dead, c.dead) << c.text;
        EXPECT_EQ(r.has_enemies, c.enemies) << c.text;
        EXPECT_EQ(r.enemies.size(), c.enemy_count) << c.text;
    }
    Player1StateReport r = parse_player1_state("#ene+1-2-u+7+3-4");
    // Of the items "1-2-u", "7" and "3-4", the middle one lacks a y and reads as an empty slot. It
    // still counts, so the enemy after it stays at index 2.
    EXPECT_TRUE(r.enemies[0].has_value());
    EXPECT_FALSE(r.enemies[1].has_value());
    ASSERT_TRUE(r.enemies[2].has_value());
    EXPECT_EQ(r.enemies[2]->direction, "") << "no third field: no direction";
}

TEST(BattleMessagesTest, Player1EventsAsInTheExample) {
    // The first three arguments are items for the bomb, brick and enemy sections. The fourth is a
    // complete section with its own "#" and is appended as it stands.
    std::string text = build_player1_events("+enable-3-5+explo_mid-3-5-0+ngang_ani-3-6-90+ngon_ani-3-7-0",
                                            "+disable-4-5", "+ene_ani-6.5-3-2", "#chaos+1");
    EXPECT_EQ(text,
              "#bom+enable-3-5+explo_mid-3-5-0+ngang_ani-3-6-90+ngon_ani-3-7-0\n#brick+disable-4-5\n"
              "#enemy+ene_ani-6.5-3-2#chaos+1");
    // The three fixed sections are written even when they have no items, and the shake leaves no
    // trace when its argument is empty.
    EXPECT_EQ(build_player1_events("", "", "", ""), "#bom\n#brick\n#enemy");

    std::vector<Section> sections = split_sections(text);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].word, "bom");
    EXPECT_EQ(sections[1].word, "brick") << "the line break before a section is trimmed off its word";
    EXPECT_EQ(sections[2].word, "enemy");
    EXPECT_EQ(sections[3].word, "chaos");

    // The items do not include the section word, so index 0 is the first event.
    ASSERT_EQ(sections[0].items.size(), 4u);
    std::optional<BombEvent> placed = parse_bomb_item(sections[0].items[0]);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->placed);
    EXPECT_FLOAT_EQ(placed->x, 3.0f);
    EXPECT_FLOAT_EQ(placed->y, 5.0f);
    // "ngang_ani-3-6-90" is a piece with x 3, y 6 and angle 90. Its word is kept in the event, and
    // the placed flag tells it from a bomb being put down.
    std::optional<BombEvent> piece = parse_bomb_item(sections[0].items[2]);
    ASSERT_TRUE(piece);
    EXPECT_FALSE(piece->placed);
    EXPECT_EQ(piece->piece, "ngang_ani");
    EXPECT_FLOAT_EQ(piece->y, 6.0f);
    EXPECT_EQ(piece->angle, 90);

    std::optional<BrickEvent> brick = parse_brick_item(sections[1].items[0]);
    ASSERT_TRUE(brick);
    EXPECT_EQ(brick->kind, BrickEvent::Kind::Cell);
    EXPECT_EQ(brick->word, "disable");
    EXPECT_EQ(brick->x, 4);
    EXPECT_EQ(brick->y, 5);

    // The last field is the enemy's number. The position may be fractional, unlike a brick's cell,
    // which is compared in whole numbers above.
    std::optional<EnemyDeath> death = parse_enemy_death(sections[2].items[0]);
    ASSERT_TRUE(death);
    EXPECT_FLOAT_EQ(death->x, 6.5f);
    EXPECT_FLOAT_EQ(death->y, 3.0f);
    EXPECT_EQ(death->number, 2);
}

// The joined text holds two "#bom" and two "#brick" sections. A reader must walk through the
// sections in order and not expect one of each word; those without items add nothing.
TEST(BattleMessagesTest, EventMessagesReadTogetherYieldEveryEvent) {
    // Two appends returned by one read: a bomb in the first, a brick in the second.
    std::string text =
        build_player1_events("+enable-1-2", "", "", "") + build_player1_events("", "+disable-4-5", "", "");
    std::vector<std::string> seen;
    for (const Section& s : split_sections(text)) {
        // The builder puts a line break before "#brick", right behind "enable-1-2" in the text.
        // Trimming keeps it out of the comparison.
        for (const std::string& item : s.items)
            seen.push_back(s.word + ":" + std::string(trim(item)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"bom:enable-1-2", "brick:disable-4-5"}));
}

// How many fields an item needs depends on its word: "enable" needs x and y, whereas a piece such
// as "explo_mid" needs an angle too. A number that cannot be read rejects the whole item instead
// of turning into 0, as it does in a state's position.
TEST(BattleMessagesTest, EventItemsWithTooFewFieldsAreSkipped) {
    EXPECT_FALSE(parse_bomb_item("enable-3"));
    EXPECT_FALSE(parse_bomb_item("explo_mid-3-5"));
    EXPECT_FALSE(parse_bomb_item(""));
    EXPECT_TRUE(parse_bomb_item(" enable -3-5"));
    EXPECT_FALSE(parse_enemy_death("ene_ani-1-2"));
    EXPECT_FALSE(parse_enemy_death("ene_ani-1-2-x")) << "an unreadable number skips its item";
    EXPECT_FALSE(parse_enemy_death("ene_ani-x-2-1"));
    EXPECT_FALSE(parse_bomb_item("ngon_ani-3-5-up")) << "an unreadable angle";
    EXPECT_FALSE(parse_bomb_item("enable-a-5"));

    struct Case {
        const char* item;
        bool read;
        BrickEvent::Kind kind;
        float value;
    };
    // Setting words such as "speed" or "bom_max" carry one value, while the other words name a
    // cell and need two fields. So "anim_bomdai-3" is refused although "bom_dai -2" is read.
    const Case cases[] = {
        {"speed-3.5", true, BrickEvent::Kind::Speed, 3.5f},
        {"speed", false, BrickEvent::Kind::Speed, 0.0f},
        {"di_xuyen-1", true, BrickEvent::Kind::WalkThrough, 1.0f},
        {"bom_max-3", true, BrickEvent::Kind::BombMax, 3.0f},
        {" bom_dai -2", true, BrickEvent::Kind::BombLength, 2.0f},
        {"anim_bomdai-3-4", true, BrickEvent::Kind::Cell, 0.0f},
        {"anim_bomdai-3", false, BrickEvent::Kind::Cell, 0.0f},
        {"", false, BrickEvent::Kind::Cell, 0.0f},
    };
    for (const Case& c : cases) {
        std::optional<BrickEvent> e = parse_brick_item(c.item);
        // For items that are refused, the kind and value in the table are fillers; they are
        // compared only when an event came back.
        ASSERT_EQ(e.has_value(), c.read) << c.item;
        if (e) {
            EXPECT_EQ(e->kind, c.kind) << c.item;
            EXPECT_FLOAT_EQ(e->value, c.value) << c.item;
        }
    }
}

TEST(BattleMessagesTest, Player2StateAsInTheExample) {
    Player2State s;
    s.x = 15.0f;
    s.y = 8.75f;
    s.direction = "d";
    s.speed = 3.2f;
    EXPECT_EQ(build_player2_state(s), "#pl2+15+8.75+d+3.2");
    s.dead = true;
    EXPECT_EQ(build_player2_state(s), "#pl2+15+8.75+d+3.2+die");

    struct Case {
        const char* text;
        bool position;
        const char* direction;  // null: none
        bool speed;
        bool dead;
    };
    // Player 2's position needs just x and y, while player 1's also needs a direction. That is why
    // the direction is optional here and "#pl2+15+8.75" still moves the player.
    const Case cases[] = {
        {"#pl2+15+8.75+d+3.2", true, "d", true, false},
        {" #pl2+15+8.75+ d +3.2+die\n", true, "d", true, true},
        {"#pl2+15+8.75", true, nullptr, false, false},
        {"#pl2+15", false, nullptr, false, false},
        {"#pl2+15+8.75+d+3.2+alive", true, "d", true, false},
        {"", false, nullptr, false, false},
    };
    for (const Case& c : cases) {
        Player2StateReport r = parse_player2_state(c.text);
        EXPECT_EQ(r.has_position, c.position) << c.text;
        EXPECT_EQ(r.direction.has_value(), c.direction != nullptr) << c.text;
        // Both sides are tested so that a direction missing from the report, already recorded as a
        // failure above, is not dereferenced.
        if (c.direction && r.direction) {
            EXPECT_EQ(*r.direction, c.direction) << c.text;
        }
        EXPECT_EQ(r.speed.has_value(), c.speed) << c.text;
        EXPECT_EQ(r.dead, c.dead) << c.text;
    }
    Player2StateReport r = parse_player2_state("#pl2+15+8.75+d+3.2");
    EXPECT_FLOAT_EQ(r.x, 15.0f);
    EXPECT_FLOAT_EQ(r.y, 8.75f);
    EXPECT_FLOAT_EQ(*r.speed, 3.2f);
}

// The text has no section mark, just items. "+15+ chaos ++3-4" splits into "15", " chaos ", "" and
// "3-4", of which the death and the last bomb count.
TEST(BattleMessagesTest, Player2EventsAsInTheExample) {
    // Each item brings its own leading "+", so a batch is built by plain concatenation.
    std::string text = player2_bomb_item(15, 9) + player2_bomb_item(13, 9) + kPlayer2DeathItem;
    EXPECT_EQ(text, "+15-9+13-9+chaos");
    // The added line break ends up behind "chaos"; the death must be recognised in spite of it.
    std::vector<Player2Event> events = parse_player2_events(text + "\n");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[0].death);
    EXPECT_EQ(events[0].x, 15);
    EXPECT_EQ(events[0].y, 9);
    EXPECT_EQ(events[1].x, 13);
    EXPECT_TRUE(events[2].death);
    // Items that are neither a bomb nor the death are skipped; the rest still counts.
    EXPECT_EQ(parse_player2_events("+15+ chaos ++3-4").size(), 2u);
    EXPECT_TRUE(parse_player2_events("").empty());
}

TEST(BattleMessagesTest, Player2sClockIsALastFieldAPlainReaderIgnores) {
    Player2State s;
    s.x = 15.0f;
    s.y = 8.75f;
    s.direction = "d";
    s.speed = 3.2f;
    s.clock = 12.5f;
    EXPECT_EQ(build_player2_state(s), "#pl2+15+8.75+d+3.2+12.5");
    s.dead = true;
    EXPECT_EQ(build_player2_state(s), "#pl2+15+8.75+d+3.2+die+12.5") << "\"die\" keeps its place";
    EXPECT_EQ(player2_bomb_item(15, 9, 12.5f), "+15-9-12.5");

    struct Case {
        const char* text;
        bool dead;
        std::optional<float> clock;
    };
    // The clock is the item after the speed, or after "die" when that is present. A negative,
    // infinite or NaN value yields no clock, and neither does a clock with a further item behind
    // it, yet position, speed and "die" are still reported in those cases.
    const Case cases[] = {
        {"#pl2+15+8.75+d+3.2+12.5", false, 12.5f},
        {"#pl2+15+8.75+d+3.2+die+12.5\n", true, 12.5f},
        {"#pl2+15+8.75+d+3.2+die", true, std::nullopt},
        {"#pl2+15+8.75+d+3.2", false, std::nullopt},
        {"#pl2+15+8.75+d+3.2+-1", false, std::nullopt},
        {"#pl2+15+8.75+d+3.2+inf", false, std::nullopt},
        {"#pl2+15+8.75+d+3.2+nan", false, std::nullopt},
        {"#pl2+15+8.75+d+3.2+die+12.5+7", true, std::nullopt},
    };
    for (const Case& c : cases) {
        Player2StateReport r = parse_player2_state(c.text);
        EXPECT_TRUE(r.has_position) << c.text;
        EXPECT_FLOAT_EQ(*r.speed, 3.2f) << c.text;
        EXPECT_EQ(r.dead, c.dead) << c.text;
        // Exact comparison of the optionals works because 12.5 has an exact binary form.
        EXPECT_EQ(r.clock, c.clock) << c.text;
    }
    // A bomb's clock is its third field; a bomb without a readable one is still a bomb.
    std::vector<Player2Event> events = parse_player2_events("+15-9-12.5+13-9+11-9-x+chaos");
    // A clock that is missing or unreadable, as in "13-9" and "11-9-x", costs the bomb nothing but
    // its clock, so the count stays at four.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].clock, 12.5f);
    EXPECT_EQ(events[0].x, 15);
    EXPECT_EQ(events[1].clock, std::nullopt);
    EXPECT_EQ(events[2].clock, std::nullopt);
    EXPECT_EQ(events[2].x, 11);
    EXPECT_TRUE(events[3].death);
}

TEST(BattleMessagesTest, FloodsKeepOnlyWhatRealPlayCanSend) {
    std::string bombs;
    for (int i = 0; i < 300; ++i)
        bombs += player2_bomb_item(5, 5);
    std::size_t dropped = 0;
    std::vector<Player2Event> events = parse_player2_events(bombs + kPlayer2DeathItem, &dropped);
    // One more than the cap, because the death does not count as a bomb. A cap on the total number
    // of events would lose the death after a flood.
    ASSERT_EQ(events.size(), kMaxBombsPerMessage + 1);
    EXPECT_TRUE(events.back().death) << "the death past the cap is kept";
    EXPECT_EQ(dropped, 300 - kMaxBombsPerMessage);

    MapText map = sample_map();
    // Building does not cut the list: the 40 spawns all go into the text, and the parser drops the
    // surplus and reports how many.
    map.enemies.assign(40, EnemySpawn{1, 5, 5});
    MapText back = parse_map_text(build_map_text(map));
    EXPECT_EQ(back.enemies.size(), kMaxMapEnemies);
    EXPECT_EQ(back.dropped, 40 - kMaxMapEnemies);
    std::string state = "#pl1+1+1+no+3#ene";
    for (int i = 0; i < 40; ++i)
        state += "+5-5-l";
    EXPECT_EQ(parse_player1_state(state).enemies.size(), kMaxMapEnemies);

    // Player 1's events: each kind up to its cap, counted across the messages of one read.
    std::string text;
    // Two messages are joined as one read would return them. Together they hold 400 bombs, 6000
    // pieces, 1600 brick items and 20 deaths. Caps applied per message would let through more than
    // the expectations below allow.
    for (int m = 0; m < 2; ++m) {
        text += "#bom";
        for (int i = 0; i < 200; ++i)
            text += "+enable-5-5";
        for (int i = 0; i < 3000; ++i)
            text += "+ngon_ani-5-6-0";
        text += "\n#brick";
        for (int i = 0; i < 400; ++i)
            text += "+disable-4-5+junk";
        text += "\n#enemy";
        for (int i = 0; i < 10; ++i)
            text += "+ene_ani-1-1-0";
    }
    Player1Events p1 = parse_player1_events(text + "#chaos+1");
    std::size_t placed = 0;
    // Adds a bool, so this counts the bombs put down; the rest of the vector are pieces, which
    // have a cap of their own.
    for (const BombEvent& e : p1.bombs)
        placed += e.placed;
    EXPECT_EQ(placed, kMaxBombsPerMessage);
    EXPECT_EQ(p1.bombs.size() - placed, kMaxPiecesPerMessage);
    EXPECT_EQ(p1.brick_items, kMaxBricksPerMessage) << "unreadable brick items count toward the cap";
    // Readable and junk items alternate, starting with a readable one, so an odd cap rounds up: of
    // the first 5 items, 3 would be readable.
    EXPECT_EQ(p1.bricks.size(), (kMaxBricksPerMessage + 1) / 2) << "every other one readable";
    EXPECT_EQ(p1.deaths.size(), kMaxMapEnemies);
    EXPECT_TRUE(p1.shake);
    // One total covers the surplus of the four kinds. The brick term starts from 2 messages times
    // 400 pairs, which makes 1600 items, junk included.
    EXPECT_EQ(p1.dropped, (400 - kMaxBombsPerMessage) + (6000 - kMaxPiecesPerMessage) +
                              (1600 - kMaxBricksPerMessage) + (20 - kMaxMapEnemies));
}

TEST(BattleMessagesTest, ReadinessAndJoinReplies) {
    // White space around the word is ignored, but the word must match in full, so "okay" is not
    // ready.
    EXPECT_TRUE(is_ready_text("ok"));
    EXPECT_TRUE(is_ready_text(" ok\r\n"));
    EXPECT_FALSE(is_ready_text(""));
    EXPECT_FALSE(is_ready_text("okay"));

    struct Case {
        const char* text;
        bool read;
        const char* state;
        const char* prefix;
        bool waits;
    };
    // A join needs a "+" and a prefix that is not blank after trimming. The state may be empty,
    // since whatever is not "wait" means the player does not wait.
    const Case cases[] = {
        {"wait+b3ab12", true, "wait", "b3ab12", true},
        {" wait + b3ab12 \n", true, "wait", "b3ab12", true},
        {"join+b3ab12", true, "join", "b3ab12", false},
        {"+b3ab12", true, "", "b3ab12", false},  // any state but "wait": player 2
        {"wait", false, "", "", false},          // no "+": no join
        {"wait+", false, "", "", false},         // no prefix: no join
        {"wait+  \n", false, "", "", false},
        {"", false, "", "", false},
    };
    for (const Case& c : cases) {
        std::optional<JoinReply> r = parse_join_reply(c.text);
        ASSERT_EQ(r.has_value(), c.read) << c.text;
        if (r) {
            EXPECT_EQ(r->state, c.state) << c.text;
            EXPECT_EQ(r->prefix, c.prefix) << c.text;
            EXPECT_EQ(r->waits(), c.waits) << c.text;
        }
    }
}

/// Numbers as the messages write and read them; run plainly and under a decimal-comma locale.
void check_numbers() {
    struct Case {
        float in;
        const char* out;  // null: any plain text that reads back as the value
    };
    // Values whose shortest text would take an exponent are written in full.
    const Case cases[] = {{4.5f, "4.5"},           {3.0f, "3"},         {0.0f, "0"},      {-0.0f, "0"},
                          {100000.0f, "100000"},   {1e7f, "10000000"},  {3e10f, nullptr}, {-2.5e12f, nullptr},
                          {1.5e-7f, "0.00000015"}, {0.0001f, "0.0001"}, {16.5f, "16.5"}};
    for (const Case& c : cases) {
        std::string text = number_text(c.in);
        if (c.out) {
            EXPECT_EQ(text, c.out) << c.in;
        }
        // An exponent, a comma or a plus sign would break the message: "+" separates items, so a
        // number containing one would be split in two.
        EXPECT_EQ(text.find_first_of("eE,+"), std::string::npos) << text;
        // The value must come back exactly, not just closely, so the text has to carry enough
        // digits for a float. Negative zero passes as "0" because the two zeros compare equal.
        EXPECT_EQ(static_cast<float>(parse_real(text)), c.in) << text;
    }
    Player1State s;
    s.x = 4.5f;
    s.y = 1e-5f;
    s.speed = 123456.0f;
    s.enemies = {EnemyState{0.25f, 1e6f, "u"}};
    // The direction was never set, so this also fixes "no" as its default. The small and large
    // values check that whole messages, and not just number_text(), avoid exponents.
    EXPECT_EQ(build_player1_state(s), "#pl1+4.5+0.00001+no+123456#ene+0.25-1000000-u");
    Player1StateReport r = parse_player1_state(" #pl1+ 4.5\n+0.00001+no+123456#ene+0.25-1000000-u ");
    EXPECT_FLOAT_EQ(r.x, 4.5f);
    EXPECT_FLOAT_EQ(r.y, 1e-5f);
    EXPECT_FLOAT_EQ(*r.speed, 123456.0f);
    EXPECT_FLOAT_EQ(r.enemies[0]->y, 1e6f);
    Player2State p2;
    p2.x = 4.5f;
    p2.y = 0.5f;
    p2.speed = 3.2f;
    EXPECT_EQ(build_player2_state(p2), "#pl2+4.5+0.5+no+3.2");
    EXPECT_FLOAT_EQ(parse_player2_state("#pl2+4.5+0.5+no+3.2").x, 4.5f);
    // A decimal comma is not a point: "4,5" is no number.
    EXPECT_FLOAT_EQ(parse_player2_state("#pl2+4,5+0.5").x, 0.0f);
}

TEST(BattleMessagesTest, NumbersUseAPointAndNeverAnExponent) {
    check_numbers();
}

TEST(BattleMessagesTest, NumbersUseAPointUnderADecimalCommaLocale) {
    test::DecimalCommaLocale comma;
    // Without an active comma locale the checks would merely repeat the plain run and prove
    // nothing about the locale, so the test fails here instead.
    ASSERT_TRUE(comma.active()) << comma.error();
    check_numbers();
}

}  // namespace
}  // namespace kb::battle
