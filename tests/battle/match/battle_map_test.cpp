// The shared battle map on each device, driven in the headless engine without a server (requests fail and
// are repeated silently): the generated map on player 1, the rebuilt one on player 2, their bricks and
// enemies, bombs on both devices, and hostile texts from the other device.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_module.h"
#include "battle/battle_screen_support.h"
#include "battle/exchange/battle_messages.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/map_cells.h"
#include "battle/match/mirror_round/mirror_round.h"
#include "battle/match/mirror_round/player_2_bomb.h"
#include "battle/match/mirror_round/player_2_enemy_move.h"
#include "battle/match/mirror_round/player_2_event.h"
#include "battle/match/mirror_round/player_2_gen_stone.h"
#include "battle/match/real_round/player_1_2_action.h"
#include "battle/match/real_round/player_1_action.h"
#include "battle/match/real_round/player_1_bomb.h"
#include "battle/match/real_round/player_1_enemy.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "battle/match/real_round/real_round.h"
#include "battle/match/sprite_smoother.h"
#include "bomber/grid.h"
#include "bomber/tile_names.h"
#include "session/session_test_support.h"

namespace kb::battle {
namespace {

namespace grid = bomber::grid;
using session::test::session;

/// True when `hit(c, r)` holds for a cell that a figure at `p` overlaps.
template <class Hit>
bool overlaps(Vec3 p, Hit&& hit) {
    for (float c : {std::floor(p.x), std::ceil(p.x)})
        for (float r : {std::floor(p.y), std::ceil(p.y)})
            if (hit(static_cast<int>(c), static_cast<int>(r)))
                return true;
    return false;
}

class BattleMapTest : public ::testing::Test {
  protected:
    BattleMapTest()
        : world(5, [](ServiceBundleConfig& c) {
              // Nothing listens there: every request fails at once and play goes on.
              c.services.battle_server = "http://127.0.0.1:9/bomber_file/";
          }) {
        session::test::prepare(world);
        register_module(world.engine);
        world.engine.load_scene_now("Home");
        world.step();
        session().filename_multi = "b1x";
    }
    /// Player 1's scene with its map generated at `level`.
    player_1_gen_stone& player1(int level) {
        session().level_multi = level;
        world.engine.load_scene_now("play_multi");
        world.step();
        player_1_gen_stone* gen = player_1_gen_stone::instances.get();
        if (!gen)
            throw std::runtime_error("no player 1 builder");
        gen->generate();
        world.step();
        return *gen;
    }
    /// Player 2's scene with the map built from `text`.
    player_2_gen_stone& player2(const std::string& text) {
        world.engine.load_scene_now("play_multi_2");
        world.step();
        player_2_gen_stone* gen = player_2_gen_stone::instances.get();
        if (!gen)
            throw std::runtime_error("no player 2 builder");
        gen->build(text);
        world.step();
        return *gen;
    }
    GameObject& cell(const bomber::TileBank& bank, int c, int r) { return *bank[grid::index(c, r)]; }
    /// Player 1's map at level 1 without enemies and with row 5 floor but for the cell at (`c`, 5), named
    /// `name` and shown; player 2's figure reported standing at (`x`, 5) a second ago.
    player_1_2_action& player2_in_row_5(int x, std::string_view name, int c) {
        player_1_gen_stone& gen = player1(1);
        for (const Ref<GameObject>& e : gen.list_Enemy)
            world.engine.destroy(*e.get());
        for (int k = 1; k < grid::cols; ++k)
            cell(*gen.tileBank, k, 5).set_active(false);
        cell(*gen.tileBank, c, 5).set_name(std::string(name));
        cell(*gen.tileBank, c, 5).set_active(true);
        player_1_2_action& p2 = *player_1_2_action::instances.get();
        p2.apply_state("#pl2+" + std::to_string(x) + "+5+no+3");
        world.run(1.0f);
        return p2;
    }
    /// Log lines that hold `part`.
    int log_lines_with(std::string_view part) const {
        int n = 0;
        for (const std::string& line : world.engine.log().all())
            n += line.find(part) != std::string::npos;
        return n;
    }
    int count(const std::string& scene_class) {
        int n = 0;
        for (GameObject* o : world.engine.objects()) {
            if (!o->is_destroyed() && o->name() == scene_class)
                ++n;
        }
        return n;
    }

    test::TestWorld world;
};

TEST_F(BattleMapTest, Player1MapKeepsBothCornersFreeAndItsFixedBricks) {
    for (int level : {1, 5, 9}) {
        SCOPED_TRACE(level);
        player_1_gen_stone& gen = player1(level);
        const bomber::TileBank& bank = *gen.tileBank;
        ASSERT_EQ(bank.size(), 187u);
        const std::pair<int, int> corners[] = {{1, 1},  {2, 1},  {3, 1},  {1, 2},  {3, 2},  {1, 3},  {2, 3},
                                               {13, 8}, {13, 9}, {14, 7}, {14, 9}, {15, 7}, {15, 8}, {15, 9}};
        for (auto [c, r] : corners) {
            EXPECT_FALSE(cell(bank, c, r).active_self()) << c << "," << r;
            EXPECT_EQ(cell(bank, c, r).name(), "nomove_offoffzz") << c << "," << r;
        }
        for (auto [c, r] : {std::pair{1, 4}, {4, 1}, {3, 3}, {15, 6}, {12, 9}, {13, 7}}) {
            EXPECT_TRUE(cell(bank, c, r).active_self()) << c << "," << r;
            EXPECT_EQ(cell(bank, c, r).name().rfind("nomoveB_brick", 0), 0u) << c << "," << r;
        }
        int stones = 0, items = 0;
        for (GameObject* t : bank) {
            stones += t->name() == "nomoveB_stone";
            items += t->name().rfind("nomoveB_brick-", 0) == 0;
        }
        EXPECT_EQ(stones, 80);
        EXPECT_LE(items, 10);
        EXPECT_GE(items, 1);
        for (const Ref<GameObject>& e : gen.list_Enemy) {
            ASSERT_NE(e.get(), nullptr);
            const Vec3 p = e->position();
            GameObject& under = cell(bank, static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_EQ(under.name(), "nomove_offoff") << "an enemy stands on open floor, never in a corner";
        }
    }
}

TEST_F(BattleMapTest, EnemyTableByLevel) {
    const struct {
        int level;
        std::size_t total;
        int kind_4;
    } cases[] = {{0, 6, 0}, {1, 6, 0}, {3, 6, 1}, {4, 8, 1}, {6, 10, 2}, {9, 15, 3}, {12, 15, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        player_1_gen_stone& gen = player1(c.level);
        EXPECT_EQ(gen.list_Enemy.size(), c.total);
        int fours = 0;
        for (const EnemySpawn& e : parse_map_text(gen.content).enemies)
            fours += e.kind == 4;
        EXPECT_EQ(fours, c.kind_4);
        EXPECT_FLOAT_EQ(gen.enemy_speed, static_cast<float>(gen.level) * 0.1f + 1.0f);
    }
}

TEST_F(BattleMapTest, EachDevicesMapBuilderIsTheRoundItsPiecesPlayIn) {
    // Player 1's device: the real round, with player 1's figure as its player and the field only once the
    // map is generated.
    world.engine.load_scene_now("play_multi");
    world.step();
    player_1_gen_stone& gen1 = *player_1_gen_stone::instances.get();
    ASSERT_EQ(RealRound::current(), &gen1);
    EXPECT_EQ(MirrorRound::current(), nullptr);
    EXPECT_EQ(MatchRound::running_match(), GamePlay_multi::instances.get());
    EXPECT_EQ(gen1.player(), static_cast<bomber::BomberFigure*>(player_1_action::instances.get()));
    EXPECT_EQ(gen1.field(), nullptr);
    gen1.generate();
    EXPECT_EQ(gen1.field(), gen1.tileBank);
    EXPECT_EQ(gen1.outbox(), &player_1_action::instances->events);

    // Player 2's device: the mirror round, built from player 1's map text.
    player_2_gen_stone& gen2 = player2("#lv+2#brick#enemy+1-5-5");
    ASSERT_EQ(MirrorRound::current(), &gen2);
    EXPECT_EQ(RealRound::current(), nullptr);
    EXPECT_EQ(gen2.player(), static_cast<bomber::BomberFigure*>(player_2_event::instances.get()));
    EXPECT_TRUE(gen2.built());
    EXPECT_EQ(gen2.map_level(), 2);
    EXPECT_EQ(gen2.enemy_count(), 1);

    // Another game's screen: no battle round is left.
    world.engine.load_scene_now("Home");
    world.step();
    EXPECT_EQ(MatchRound::current(), nullptr);
    EXPECT_EQ(MatchRound::running_match(), nullptr);
}

TEST_F(BattleMapTest, Player2BuildsTheSameStonesAndBricksFromTheMapText) {
    player_1_gen_stone& gen1 = player1(3);
    const std::string text = gen1.content;
    std::vector<std::string> p1_words;
    for (GameObject* t : *gen1.tileBank)
        p1_words.push_back(t->active_self() ? (t->name() == "nomoveB_stone" ? "stone" : "brick") : "floor");
    EXPECT_EQ(split(text.substr(text.find("#brick") + 1, text.find("#enemy") - text.find("#brick") - 1), '+')
                  .size(),
              188u)
        << "the word and 187 cell items";
    const std::size_t enemies = gen1.list_Enemy.size();
    const int tank_level = session().level;

    player_2_gen_stone& gen2 = player2(text);
    ASSERT_EQ(gen2.tileBank->size(), 187u);
    for (int i = 0; i < 187; ++i) {
        GameObject* t = (*gen2.tileBank)[static_cast<std::size_t>(i)];
        const std::string word =
            t->active_self() ? (t->name() == "nomoveB_stone" ? "stone" : "brick") : "floor";
        EXPECT_EQ(word, p1_words[static_cast<std::size_t>(i)]) << "cell " << i;
    }
    EXPECT_EQ(gen2.list_Enemy.size(), enemies);
    EXPECT_EQ(session().level_multi, 3) << "the battle's level goes to its own field";
    EXPECT_EQ(session().level, tank_level) << "the tank's level is left alone";
    player_2_event& p2 = *player_2_event::instances.get();
    EXPECT_TRUE(player_2_event::map_built());
    EXPECT_FLOAT_EQ(p2.speed, 3.6f);
    // Copies walk at player 1's speed for their kind.
    for (const Ref<GameObject>& copy : gen2.list_Enemy) {
        ASSERT_NE(copy.get(), nullptr);
        const player_2_enemy_move* move = copy->get<player_2_enemy_move>();
        EXPECT_FLOAT_EQ(move->speed, enemy_speed(move->kind, 3));
    }
}

TEST_F(BattleMapTest, HostileMapTextBuildsAFieldAndNoStrayObjects) {
    // Cells missing, a stone word on an open cell, junk enemy items, a kind out of range, a cell off the map.
    const std::string text =
        "#lv+zz#brick+nomoveB_brick-1-1+nomoveB_stone-2-1#enemy+1-5-5+x-3-3+9-7-7+2-99-3+3-";
    player_2_gen_stone& gen = player2(text);
    EXPECT_EQ(gen.level, 1) << "an unreadable level reads as 1";
    ASSERT_EQ(gen.tileBank->size(), 187u);
    EXPECT_TRUE(cell(*gen.tileBank, 1, 0).active_self()) << "the ring is stone whatever the text says";
    int bricks = 0;
    for (GameObject* t : *gen.tileBank)
        bricks += t->name() == "nomoveB_brick";
    EXPECT_EQ(bricks, 0) << "item 1 is cell 0 (a stone); missing cells are floor; a stone word is floor";
    ASSERT_EQ(gen.list_Enemy.size(), 5u) << "every item keeps its number";
    EXPECT_NE(gen.list_Enemy[0].get(), nullptr);
    EXPECT_EQ(gen.list_Enemy[1].get(), nullptr) << "an unreadable kind is skipped, not enemy 0";
    ASSERT_NE(gen.list_Enemy[2].get(), nullptr);
    EXPECT_EQ(gen.list_Enemy[2]->name(), "Enee_4");
    EXPECT_EQ(gen.list_Enemy[3].get(), nullptr) << "off the map";
    EXPECT_EQ(gen.list_Enemy[4].get(), nullptr) << "a missing number";
}

TEST_F(BattleMapTest, BrickItemsOnPlayer2) {
    player_2_gen_stone& gen = player2("#lv+2#brick" + std::string() + [] {
        std::string cells;
        for (int r = 0; r <= 10; ++r)
            for (int c = 0; c <= 16; ++c)
                cells += "+nomoveB_brick-" + std::to_string(c) + "-" + std::to_string(r);
        return cells;
    }() + "#enemy");
    GamePlay_multi& match = *GamePlay_multi::instances.get();
    player_2_event& p2 = *player_2_event::instances.get();
    const bomber::TileBank& bank = *gen.tileBank;
    struct Case {
        const char* item;
        int c, r;
        const char* name;
        bool shown;
    };
    const Case cells[] = {
        {"disable-1-1", 1, 1, "nomoveB_brick", false},
        {"anim_dinhanh-3-1", 3, 1, "canmoveB_di_nhanh", true},
        {"anim_dixuyen-5-1", 5, 1, "canmoveB_di_xuyen", true},
        {"anim_thembomb-7-1", 7, 1, "canmoveB_them_bom", true},
        {"anim_bomdai-9-1", 9, 1, "canmoveB_bom_dai", true},
        {" anim_bomdai - 11 - 1 ", 11, 1, "canmoveB_bom_dai", true},
        {"disable-3-1", 3, 1, "canmoveB_di_nhanh", false},  // the item picked up or burnt
        {"unknown-13-1", 13, 1, "nomoveB_brick", true},
        // Refused: a stone, off the map, numbers that do not parse, too few fields.
        {"disable-2-2", 2, 2, "nomoveB_stone", true},
        {"disable-0-5", 0, 5, "nomoveB_stone", true},
        {"disable-99-1", 15, 1, "nomoveB_brick", true},
        {"disable--1-1", 15, 1, "nomoveB_brick", true},
        {"disable-x-1", 15, 1, "nomoveB_brick", true},
        {"disable-15", 15, 1, "nomoveB_brick", true},
    };
    for (const Case& k : cells) {
        p2.apply_player1_events(std::string("#brick+") + k.item);
        EXPECT_EQ(cell(bank, k.c, k.r).name(), k.name) << k.item;
        EXPECT_EQ(cell(bank, k.c, k.r).active_self(), k.shown) << k.item;
    }
    p2.apply_player1_events("#brick+speed-4.5");
    EXPECT_FLOAT_EQ(p2.speed, 4.5f);
    p2.apply_player1_events("#brick+speed-fast");
    EXPECT_FLOAT_EQ(p2.speed, 4.5f) << "an unreadable speed is skipped";
    p2.apply_player1_events("#brick+di_xuyen-1");
    EXPECT_EQ(p2.di_xuyen, 1);
    EXPECT_EQ(p2.di_xuyen_store, 1);
    p2.apply_player1_events("#brick+bom_max-3");
    p2.apply_player1_events("#brick+bom_dai-4");
    p2.apply_player1_events("#brick+bom_dai");
    EXPECT_EQ(match.player_2_bom_max, 3);
    EXPECT_EQ(match.player_2_bom_dai, 4);
}

TEST_F(BattleMapTest, PickUpsOnPlayer1ForEitherFigure) {
    // Each uncovered item, taken by player 1's own figure and by player 2's figure on this device: the
    // effect lands on the figure that walked in, the cell goes, and only player 2's pick-ups tell player
    // 2's device its new value.
    struct Case {
        const char* item;
        bool by_player_1;
        const char* told;  ///< the brick item after "+disable-2-1", or empty
    };
    const Case cases[] = {
        {"canmoveB_di_nhanh", true, ""}, {"canmoveB_di_nhanh", false, "+speed-3.5"},
        {"canmoveB_di_xuyen", true, ""}, {"canmoveB_di_xuyen", false, "+di_xuyen-1"},
        {"canmoveB_them_bom", true, ""}, {"canmoveB_them_bom", false, "+bom_max-3"},
        {"canmoveB_bom_dai", true, ""},  {"canmoveB_bom_dai", false, "+bom_dai-2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.item) + (k.by_player_1 ? " by player 1" : " by player 2"));
        player_1_gen_stone& gen = player1(1);
        for (const Ref<GameObject>& e : gen.list_Enemy)
            world.engine.destroy(*e.get());
        GamePlay_multi& match = *GamePlay_multi::instances.get();
        player_1_action& p1 = *player_1_action::instances.get();
        player_1_2_action& p2 = *player_1_2_action::instances.get();
        GameObject& item = cell(*gen.tileBank, 2, 1);
        item.set_name(k.item);
        item.set_active(true);
        p1.events.content_brick_ani.clear();
        const float p1_speed = p1.speed;
        GameObject& walker = k.by_player_1 ? p1.game_object() : p2.game_object();
        walker.set_position(Vec3{2.0f, 1.0f, 1.0f});
        world.step(2);

        EXPECT_FALSE(item.active_self()) << "the item was taken";
        // The items wait in the queue or in the batch out (every write fails here).
        auto queued = [&] {
            const auto& batch = p1.events.held().batch();
            return p1.events.content_brick_ani + (batch ? batch->text : std::string());
        };
        const std::string told = std::string("+disable-2-1") + k.told;
        EXPECT_NE(queued().find(told), std::string::npos) << queued();
        for (const char* value : {"+speed-", "+di_xuyen-", "+bom_max-", "+bom_dai-"}) {
            EXPECT_EQ(queued().find(value) != std::string::npos, std::string_view(k.told).starts_with(value))
                << queued();
        }
        const std::string_view name = k.item;
        EXPECT_FLOAT_EQ(p1.speed, p1_speed + (name == "canmoveB_di_nhanh" && k.by_player_1 ? 0.5f : 0.0f));
        EXPECT_FLOAT_EQ(p2.speed, name == "canmoveB_di_nhanh" && !k.by_player_1 ? 3.5f : 3.0f);
        EXPECT_EQ(p1.di_xuyen_store, name == "canmoveB_di_xuyen" && k.by_player_1 ? 1 : 0);
        EXPECT_EQ(p2.di_xuyen_store, name == "canmoveB_di_xuyen" && !k.by_player_1 ? 1 : 0);
        EXPECT_EQ(match.player_1_bom_max, name == "canmoveB_them_bom" && k.by_player_1 ? 3 : 2);
        EXPECT_EQ(match.player_2_bom_max, name == "canmoveB_them_bom" && !k.by_player_1 ? 3 : 2);
        EXPECT_EQ(match.player_1_bom_dai, name == "canmoveB_bom_dai" && k.by_player_1 ? 2 : 1);
        EXPECT_EQ(match.player_2_bom_dai, name == "canmoveB_bom_dai" && !k.by_player_1 ? 2 : 1);

        // Standing on, leaving and coming back takes nothing more.
        walker.set_position(Vec3{1.0f, 1.0f, 1.0f});
        world.step(2);
        walker.set_position(Vec3{2.0f, 1.0f, 1.0f});
        world.step(2);
        const std::string all = queued();
        EXPECT_EQ(all.find("+disable-2-1"), all.rfind("+disable-2-1")) << all;
    }
}

TEST_F(BattleMapTest, PickUpsOnPlayer1LeaveBricksAndFloorAlone) {
    player_1_gen_stone& gen = player1(1);
    for (const Ref<GameObject>& e : gen.list_Enemy)
        world.engine.destroy(*e.get());
    player_1_2_action& p2 = *player_1_2_action::instances.get();
    player_1_action& p1 = *player_1_action::instances.get();
    GameObject& brick = cell(*gen.tileBank, 2, 1);
    brick.set_name(std::string(bomber::tile::brick) + "-di_nhanh");
    brick.set_active(true);
    p1.events.content_brick_ani.clear();
    p2.game_object().set_position(Vec3{2.0f, 1.0f, 1.0f});
    world.step(2);
    EXPECT_TRUE(brick.active_self()) << "an item still under its brick is not taken";
    EXPECT_EQ(p1.events.content_brick_ani, "");
    EXPECT_FALSE(p1.events.held().batch().has_value());
    EXPECT_FLOAT_EQ(p2.speed, 3.0f);
}

TEST_F(BattleMapTest, Player2ReplaysBombsPiecesAndDeathsAndMakesNothingElse) {
    const std::string text = player1(1).content;
    player_2_gen_stone& gen = player2(text);
    player_2_event& p2 = *player_2_event::instances.get();
    p2.apply_player1_events(
        "#bom+enable-5-5+explo_mid-5-5-0+ngang_ani-5-6-90+ngon_ani-5-7-0+explo_mid_add-6-5-0"
        "+button-5-5-0+../../Prefab_all/bomb_multi-5-5-0+enable-99-5+enable-x-5+ngon_ani-5-5\n"
        "#brick\n#enemy+ene_ani-1.5-1-0+ene_ani-1-1-x+ene_ani-1-1-99+ene_ani-1-1-0#chaos+1");
    EXPECT_EQ(p2.bombs_seen, 1);
    EXPECT_EQ(p2.pieces_seen, 4) << "only the four piece names";
    EXPECT_EQ(count("bom_player_1"), 1);
    EXPECT_EQ(count("explo_mid") + count("ngang_ani") + count("ngon_ani") + count("explo_mid_add"), 4);
    EXPECT_EQ(count("button"), 0);
    EXPECT_EQ(gen.enemies_died, 1) << "one death, shown once; bad numbers are skipped";
    world.step();
    EXPECT_EQ(gen.list_Enemy[0].get(), nullptr);
    EXPECT_NE(gen.list_Enemy[1].get(), nullptr) << "unreadable and unknown numbers kill no copy";
    EXPECT_TRUE(GamePlay_multi::instances->chaos_status);
    // The pieces go after 0.5 s.
    world.run(0.6f);
    EXPECT_EQ(count("ngon_ani"), 0);
}

TEST_F(BattleMapTest, EveryStateMessageGivesEachEnemysDirectionLetter) {
    // The first message of a match goes out in the frame the map is made, before the enemies' first frame.
    session().level_multi = 9;
    world.engine.load_scene_now("play_multi");
    world.step();
    player_1_gen_stone& gen = *player_1_gen_stone::instances.get();
    gen.generate();
    player_1_action& p1 = *player_1_action::instances.get();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const Player1StateReport report = parse_player1_state(p1.state_message());
        ASSERT_EQ(report.enemies.size(), gen.list_Enemy.size());
        for (const std::optional<EnemyState>& e : report.enemies) {
            ASSERT_TRUE(e.has_value());
            EXPECT_TRUE(e->direction == "u" || e->direction == "d" || e->direction == "l" ||
                        e->direction == "r")
                << e->direction;
        }
        world.step();
    }
}

TEST_F(BattleMapTest, EnemyCopiesFollowReportsAndGoWithAnEmptyItem) {
    const std::string text = player1(1).content;
    player_2_gen_stone& gen = player2(text);
    ASSERT_EQ(gen.list_Enemy.size(), 6u);
    player_2_event& p2 = *player_2_event::instances.get();
    p2.apply_player1_state("#pl1+3+1+r+3.2#ene+2-3-l++1-2-u+junk+x-1-r+7-7-d");
    world.step();
    GameObject* first = gen.list_Enemy[0].get();
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->position().x, 2.0f - enemy_speed(0, 1) / 60.0f, 1e-4) << "walks on left";
    EXPECT_FLOAT_EQ(first->position().y, 3.0f);
    EXPECT_EQ(gen.list_Enemy[1].get(), nullptr) << "an empty item: the enemy is gone on player 1";
    ASSERT_NE(gen.list_Enemy[2].get(), nullptr);
    EXPECT_GT(gen.list_Enemy[2]->position().y, 2.0f) << "walks on up into player 1's free corner";
    EXPECT_NE(gen.list_Enemy[3].get(), nullptr) << "an unreadable item is skipped, the copy stays";
    // Player 1's figure: placed, walking right at 3.2 from the next frame.
    GameObject* p1 = p2.go_player_1.get();
    ASSERT_NE(p1, nullptr);
    world.step();
    EXPECT_NEAR(p1->position().x, 3.0f + 3.2f / 60.0f, 1e-4);
    p2.apply_player1_state("#pl1+99+1+l+0.5");
    world.step();
    EXPECT_NEAR(p1->position().x, 3.0f + 2 * 3.2f / 60.0f, 1e-4)
        << "off the field: ignored with its direction";
    EXPECT_FLOAT_EQ(p2.speed_1, 3.2f) << "a speed of 1 or less is ignored";
    // The drawn picture glides: the object jumped, the picture did not.
    const float jumped_from = p1->position().x;
    p2.apply_player1_state("#pl1+4+1+no+3.2");
    EXPECT_FLOAT_EQ(p1->position().x, 4.0f);
    world.step();
    EXPECT_LT(p2.player_1_smoother.largest_step, 4.0f - jumped_from) << "no jump on the screen";
}

TEST_F(BattleMapTest, EnemyCopiesStayOnTheFieldAndOutOfStoneWhateverTheReports) {
    const std::string text = player1(9).content;
    player_2_gen_stone& gen = player2(text);
    ASSERT_GE(gen.list_Enemy.size(), 6u);
    player_2_event& p2 = *player_2_event::instances.get();
    const bomber::TileBank& bank = *gen.tileBank;
    auto touches_stone = [&](Vec3 p) {
        return overlaps(p, [&](int c, int r) { return cell(bank, c, r).name() == bomber::tile::stone; });
    };
    auto check_all = [&](const char* when) {
        for (const Ref<GameObject>& ref : gen.list_Enemy) {
            const GameObject* copy = ref.get();
            if (copy == nullptr)
                continue;
            const Vec3 p = copy->position();
            ASSERT_TRUE(p.x >= 1.0f && p.x <= 15.0f && p.y >= 1.0f && p.y <= 9.0f)
                << when << p.x << "," << p.y;
            ASSERT_FALSE(touches_stone(p)) << when << p.x << "," << p.y;
        }
    };
    // Last reports heading into the ring, a fixed brick and a pillar; then no report comes (player 2 died
    // and stopped reading, or the server is gone): the copies wait before what they may not enter.
    p2.apply_player1_state("#ene+1-1-d+2-1-l+3-1-r+1-3-u+13-9-u+15-7-r");
    for (int frame = 0; frame < 600; ++frame) {
        world.step();
        check_all("walking on: ");
    }
    const Vec3 first = gen.list_Enemy[0]->position();
    EXPECT_FLOAT_EQ(first.y, 1.0f) << "stopped before the ring";
    EXPECT_FLOAT_EQ(gen.list_Enemy[2]->position().x, 3.0f) << "stopped before the fixed brick at (4,1)";
    // Reports into the ring, a pillar, between a pillar and floor and off the map are ignored.
    for (const char* hostile :
         {"#ene+16-5-l", "#ene+2-2-u", "#ene+1.5-2-u", "#ene+5-13.92-u", "#ene+5--2.26-d"}) {
        SCOPED_TRACE(hostile);
        p2.apply_player1_state(hostile);
        world.step();
        check_all("after a report: ");
        EXPECT_FLOAT_EQ(gen.list_Enemy[0]->position().x, first.x);
        EXPECT_FLOAT_EQ(gen.list_Enemy[0]->position().y, first.y);
    }
}

TEST_F(BattleMapTest, Player1LeavesAFirstMatchPlayer2NeverStartsAndARestartWaits) {
    const struct {
        const char* name;
        bool first_match;  // the lobby just joined (not a restart)
        bool stale_ok;     // an "ok" left from player 2's give-up started the map
        bool reports;      // player 2's state reports arrive
        bool leaves;
    } cases[] = {
        {"first match, no ok ever", true, false, false, true},
        {"first match, a stale ok", true, true, false, true},
        {"first match, player 2 plays", true, true, true, false},
        {"a restart", false, false, false, false},
        {"a restart, a stale ok", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session().multi_first_run = c.first_match;
        session().level_multi = 1;
        world.engine.load_scene_now("play_multi");
        world.step();
        if (c.stale_ok)
            player_1_gen_stone::instances.get()->generate();
        world.run(1.0f);
        if (c.reports)
            player_1_2_action::instances.get()->apply_state("#pl2+14+9+no+3");
        world.run(player_1_gen_stone::kFirstMatchWait - 1.2f);
        ASSERT_EQ(world.engine.screen_name(), "play_multi");
        world.run(0.4f);
        if (c.leaves) {
            EXPECT_EQ(test::board_text(world.engine, "go_loading"), "No others in this battle.");
            world.run(2.2f);
            EXPECT_EQ(world.engine.screen_name(), "multi_list_battle");
        } else {
            world.run(30.0f);
            EXPECT_EQ(world.engine.screen_name(), "play_multi") << "waits as long as it takes";
            EXPECT_FALSE(session().multi_first_run) << "a restart of it waits too";
        }
    }
}

TEST_F(BattleMapTest, BrickPassingEnemiesKeepOutOfTheStartCornersAtFirst) {
    auto in_corner = [](Vec3 p) { return overlaps(p, start_corner); };
    // Many level 9 maps (three enemies of that kind each) on player 1's device, which moves the enemies.
    int walkers = 0;
    for (int map = 0; map < 20; ++map) {
        SCOPED_TRACE(map);
        player_1_gen_stone& gen = player1(9);
        for (int frame = 0; frame < static_cast<int>(kStartCornerGuard * 60.0f) - 2; ++frame) {
            for (const Ref<GameObject>& ref : gen.list_Enemy) {
                const GameObject* enemy = ref.get();
                const player_1_enemy* walker = enemy ? enemy->get<player_1_enemy>() : nullptr;
                if (walker == nullptr || !walker->pass_brick)
                    continue;
                walkers += frame == 0;
                ASSERT_FALSE(in_corner(enemy->position()))
                    << "at " << enemy->position().x << ", " << enemy->position().y << " after " << frame
                    << " frames";
            }
            world.step();
        }
    }
    EXPECT_EQ(walkers, 20 * 3);

    // Player 2's copy of one, heading for player 2's corner through the fixed brick at (15,6) with no report
    // after it, waits on the brick.
    const std::string text = player1(9).content;
    const MapText map = parse_map_text(text);
    player_2_gen_stone& gen = player2(text);
    std::string report = "#ene";
    int copy = -1;
    for (std::size_t i = 0; i < map.enemies.size(); ++i) {
        const bool mine = copy < 0 && map.enemies[i].kind == 4;
        report += mine ? "+15-5-u" : "+";
        if (mine)
            copy = static_cast<int>(i);
    }
    ASSERT_GE(copy, 0);
    player_2_event::instances.get()->apply_player1_state(report);
    world.run(3.0f);
    GameObject* walker = gen.list_Enemy[static_cast<std::size_t>(copy)].get();
    ASSERT_NE(walker, nullptr);
    EXPECT_FLOAT_EQ(walker->position().x, 15.0f);
    EXPECT_FLOAT_EQ(walker->position().y, 6.0f);
}

/// A remote figure as a test drives it: its object, its picture's smoother, and how a report reaches it.
struct RemoteFigure {
    GameObject* object = nullptr;
    SpriteSmoother* smoother = nullptr;
    std::function<void(Vec2 at, const std::string& way)> report;
    bool object_stays = false;  ///< the object moves only at reports (player 2's figure on player 1)
};

/// One report of a test sequence: at `frame`, the figure is at `at`, walking `way` ("no": standing).
struct TestReport {
    int frame;
    Vec2 at;
    std::string way;
};

/// A walk at 3 cells a second from `from`, one leg after another ({"no", n} stands n cells' time), told
/// every `every` frames except in [`quiet_from`, `quiet_to`); then a standing report at the end
/// shifted by `last_shift`.
std::vector<TestReport> walk_reports(Vec2 from, std::vector<std::pair<std::string, int>> legs, int every,
                                     int quiet_from = -1, int quiet_to = -1, Vec2 last_shift = {}) {
    constexpr int kFramesPerCell = 20;  // 3 cells a second at 60 frames a second
    std::vector<TestReport> out;
    Vec2 at = from;
    int frame = 0;
    for (const auto& [way, cells] : legs) {
        const Vec2 step = way == "r"   ? Vec2{1, 0}
                          : way == "l" ? Vec2{-1, 0}
                          : way == "u" ? Vec2{0, 1}
                                       : Vec2{};
        for (int f = 0; f < cells * kFramesPerCell; ++f, ++frame) {
            if (frame % every == 0 && (frame < quiet_from || frame >= quiet_to))
                out.push_back({frame, at, way});
            at += step * (1.0f / kFramesPerCell);
        }
    }
    out.push_back({frame, at + last_shift, "no"});
    return out;
}

TEST_F(BattleMapTest, RemoteFiguresWalkOnBetweenReportsAndGlideIntoPlace) {
    // Each remote figure (player 2's on player 1, player 1's and an enemy copy on player 2) is told a walk
    // along the cleared row 5 and column 5 every 12 frames (a line of about 100 ms each way). Its picture
    // walks on between reports and glides at each, never stepping more than its walk plus the glide in a
    // frame, except once when a report is more than 6 cells off; it ends where the figure stands. Player
    // 2's object on player 1 stays at each reported place all along.
    struct Case {
        const char* name;
        std::vector<TestReport> reports;
        bool far_jump;
    };
    const std::vector<Case> cases = {
        {"steady walk", walk_reports({2, 5}, {{"r", 6}}, 12), false},
        {"turn", walk_reports({2, 5}, {{"r", 3}, {"u", 3}}, 12), false},
        {"stop", walk_reports({2, 5}, {{"r", 3}, {"no", 3}}, 12), false},
        {"late report", walk_reports({2, 5}, {{"r", 6}}, 12, 24, 84), false},
        {"far jump", walk_reports({2, 5}, {{"r", 1}}, 12, -1, -1, {8, 0}), true},
        {"corrects backwards", walk_reports({2, 5}, {{"r", 4}}, 12, -1, -1, {-1.5f, 0}), false},
    };
    const auto number = [](float v) { return std::to_string(v); };
    const auto clear_corridor = [&](const bomber::TileBank& bank) {
        for (int c = 1; c < grid::cols; ++c)
            cell(bank, c, 5).set_active(false);
        for (int r = 1; r < grid::rows; ++r)
            cell(bank, 5, r).set_active(false);
    };
    // Each figure in its scene, the others out of the way.
    const std::vector<std::pair<const char*, std::function<RemoteFigure()>>> figures = {
        {"player 2 on player 1",
         [&] {
             player_1_gen_stone& gen = player1(1);
             for (const Ref<GameObject>& e : gen.list_Enemy)
                 world.engine.destroy(*e.get());
             clear_corridor(*gen.tileBank);
             player_1_2_action& p2 = *player_1_2_action::instances.get();
             return RemoteFigure{
                 &p2.game_object(), &p2.smoother,
                 [&p2, number](Vec2 at, const std::string& way) {
                     p2.apply_state("#pl2+" + number(at.x) + "+" + number(at.y) + "+" + way + "+3");
                 },
                 true};
         }},
        {"player 1 on player 2",
         [&] {
             const std::string text = player1(1).content;  // the scene goes with the next load
             player_2_gen_stone& gen = player2(text);
             for (const Ref<GameObject>& e : gen.list_Enemy)
                 world.engine.destroy(*e.get());
             clear_corridor(*gen.tileBank);
             player_2_event& p2 = *player_2_event::instances.get();
             return RemoteFigure{
                 p2.go_player_1.get(), &p2.player_1_smoother, [&p2, number](Vec2 at, const std::string& way) {
                     p2.apply_player1_state("#pl1+" + number(at.x) + "+" + number(at.y) + "+" + way + "+3");
                 }};
         }},
        {"enemy copy on player 2",
         [&] {
             const std::string text = player1(1).content;  // the scene goes with the next load
             player_2_gen_stone& gen = player2(text);
             for (std::size_t i = 1; i < gen.list_Enemy.size(); ++i)
                 world.engine.destroy(*gen.list_Enemy[i].get());
             clear_corridor(*gen.tileBank);
             GameObject* copy = gen.list_Enemy.front().get();
             player_2_event& p2 = *player_2_event::instances.get();
             return RemoteFigure{copy, &copy->get<player_2_enemy_move>()->smoother,
                                 [&p2, number](Vec2 at, const std::string& way) {
                                     // A copy keeps its last direction when a report gives none.
                                     const std::string letter = way == "no" ? "" : "-" + way;
                                     p2.apply_player1_state("#pl1+1+1+no+3#ene+" + number(at.x) + "-" +
                                                            number(at.y) + letter);
                                 }};
         }},
    };
    // The walk here (3 cells a second, 0.05 cells a frame) and at most as much again of glide.
    constexpr float kBound = 0.1f + 1e-4f;
    for (const auto& [figure_name, make] : figures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(figure_name) + ", " + c.name);
            RemoteFigure f = make();
            ASSERT_NE(f.object, nullptr);
            GameObject* look = f.object->find_child("look");
            ASSERT_NE(look, nullptr);
            // The figure stands at the first place before the sequence starts.
            f.report(c.reports.front().at, "no");
            world.run(2.0f);
            Vec2 before = f.smoother->drawn(*f.object);
            std::size_t next = 0;
            int jumps = 0;
            const int last_frame = c.reports.back().frame + 120;
            for (int frame = 0; frame <= last_frame; ++frame) {
                if (next < c.reports.size() && c.reports[next].frame == frame)
                    f.report(c.reports[next].at, c.reports[next].way), ++next;
                world.step();
                const Vec2 drawn = f.smoother->drawn(*f.object);
                const float step = (drawn - before).length();
                if (step > kBound) {
                    ++jumps;
                    EXPECT_TRUE(c.far_jump && step > SpriteSmoother::kSnap)
                        << "frame " << frame << ": a step of " << step << " cells";
                }
                before = drawn;
                if (std::string_view(c.name) == "steady walk" &&
                    !std::string_view(figure_name).starts_with("enemy")) {
                    // Told without delay here, a player's picture keeps up with the walk itself.
                    const Vec2 walking{2.0f + std::min(frame, 120) / 20.0f, 5.0f};
                    EXPECT_LT((drawn - walking).length(), 0.1f) << "frame " << frame;
                }
                if (f.object_stays) {
                    const Vec3 p = f.object->position();
                    const Vec2 told = c.reports[next - 1].at;
                    EXPECT_LT((Vec2{p.x, p.y} - told).length(), 1e-4f) << "frame " << frame;
                }
                const Vec3 shown = look->position();
                EXPECT_NEAR(shown.x, drawn.x, 1e-3f) << "the picture is drawn there";
                EXPECT_NEAR(shown.y, drawn.y, 1e-3f);
            }
            EXPECT_EQ(jumps, c.far_jump ? 1 : 0);
            EXPECT_LT(f.smoother->offset.length(), 0.01f) << "glided into place";
            if (f.object_stays || std::string_view(figure_name) == "player 1 on player 2") {
                const Vec2 last = c.reports.back().at;
                EXPECT_LT((f.smoother->drawn(*f.object) - last).length(), 0.01f) << "it ends where it stands";
            }
        }
    }
}

TEST_F(BattleMapTest, Player2sPicturePassesAnItemThatItsObjectTakesOnlyAtTheReportedCell) {
    // Player 2 reported at (4, 5) walking right: its picture walks on over the item at (6, 5), but the
    // object and its collider stay at (4, 5), so the item stays until a report puts player 2 on its cell.
    player_1_2_action& p2 = player2_in_row_5(4, "canmoveB_them_bom", 6);
    GameObject& item = cell(*p2.tileBank, 6, 5);
    p2.apply_state("#pl2+4+5+r+3");
    world.run(0.6f);
    EXPECT_GT(p2.smoother.drawn(p2.game_object()).x, 5.5f) << "the picture walked on";
    EXPECT_TRUE(item.active_self()) << "the item is not taken where player 2 was not reported";
    EXPECT_EQ(GamePlay_multi::instances->player_2_bom_max, 2);
    p2.apply_state("#pl2+6+5+r+3");
    world.step(2);
    EXPECT_FALSE(item.active_self()) << "taken at the reported cell";
    EXPECT_EQ(GamePlay_multi::instances->player_2_bom_max, 3);
}

TEST_F(BattleMapTest, Player2sPictureStopsBeforeACellItMayNotEnterAndAtItsDeath) {
    // Reported walking right at (2, 5) with a brick at (4, 5): the picture walks on to (3, 5) and waits
    // there, short of the brick, until the next report.
    player_1_2_action& p2 = player2_in_row_5(2, bomber::tile::brick, 4);
    p2.apply_state("#pl2+2+5+r+3");
    world.run(1.0f);
    const Vec2 drawn = p2.smoother.drawn(p2.game_object());
    EXPECT_NEAR(drawn.x, 3.0f, 1e-3f);
    EXPECT_NEAR(drawn.y, 5.0f, 1e-3f);

    // A reported death stops the picture: it glides back to where player 2 died and stays.
    p2.apply_state("#pl2+2+5+r+3+die");
    world.run(1.0f);
    const Vec2 dead = p2.smoother.drawn(p2.game_object());
    EXPECT_NEAR(dead.x, 2.0f, 1e-3f);
    EXPECT_NEAR(dead.y, 5.0f, 1e-3f);
}

TEST_F(BattleMapTest, TheResultComes3Point1SecondsAfterTheFirstDeath) {
    struct Case {
        bool on_player_2;  ///< which device
        bool player_1_died, player_2_died;
        const char* result;  ///< that device's result
    };
    const Case cases[] = {
        {false, true, false, "loose"}, {false, false, true, "win"},  {false, true, true, "loose"},
        {true, true, false, "win"},    {true, false, true, "loose"}, {true, true, true, "loose"},
    };
    // A result asks for an advert at the next screen; none fills here, so each case plays at once.
    world.ads().set_fill(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.on_player_2 ? "player 2" : "player 1") +
                     (c.player_1_died ? ", 1 died" : "") + (c.player_2_died ? ", 2 died" : ""));
        const std::string text = player1(1).content;
        if (c.on_player_2) {
            player2(text);
            player_2_event& p2 = *player_2_event::instances.get();
            p2.player_1_die_status = c.player_1_died;
            p2.player_2_die_status = c.player_2_died;
        } else {
            player_1_action& p1 = *player_1_action::instances.get();
            p1.player_1_die_status = c.player_1_died;
            p1.player_2_die_status = c.player_2_died;
        }
        GamePlay_multi& match = *GamePlay_multi::instances.get();
        std::string& result = c.on_player_2 ? match.p2_win_or_loose : match.p1_win_or_loose;
        world.run(3.0f);
        EXPECT_EQ(result, "") << "not yet";
        world.run(0.2f);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(BattleMapTest, BombControlsWaitForTheMapAndStopAtDeath) {
    session().level_multi = 1;
    world.engine.load_scene_now("play_multi");
    world.step();
    player_1_action& p1 = *player_1_action::instances.get();
    p1.DatBomb();
    EXPECT_EQ(p1.bombs_placed, 0) << "no bomb before the map";
    player_1_gen_stone::instances->generate();
    world.step();
    p1.DatBomb();
    EXPECT_EQ(p1.bombs_placed, 1);
    EXPECT_EQ(GamePlay_multi::instances->player_1_bomb_count, 1);
    EXPECT_NE(p1.events.content_bomb.find("+enable-1-1"), std::string::npos);
    p1.die_staus = true;
    p1.DatBomb();
    EXPECT_EQ(p1.bombs_placed, 1) << "no bomb after death";

    world.engine.load_scene_now("play_multi_2");
    world.step();
    player_2_event& p2 = *player_2_event::instances.get();
    p2.DatBomb();
    EXPECT_EQ(p2.bombs_placed, 0) << "no bomb before the map";
}

TEST_F(BattleMapTest, Player1ExplosionPublishesItsPiecesAndAngles) {
    player_1_gen_stone& gen = player1(1);
    player_1_action& p1 = *player_1_action::instances.get();
    // Clear the cross around (5, 5) of anything but floor, and keep enemies away.
    for (const Ref<GameObject>& e : gen.list_Enemy)
        world.engine.destroy(*e.get());
    for (auto [c, r] : {std::pair{5, 5}, {5, 6}, {5, 7}, {5, 4}, {5, 3}, {6, 5}, {7, 5}, {4, 5}, {3, 5}})
        cell(*gen.tileBank, c, r).set_active(false);
    GamePlay_multi::instances->player_1_bom_dai = 2;
    p1.game_object().set_position(Vec3{5.0f, 5.0f, 0.0f});
    world.step();
    p1.DatBomb();
    p1.game_object().set_position(Vec3{1.0f, 1.0f, 0.0f});
    world.step();
    EXPECT_TRUE(cell(*gen.tileBank, 5, 5).active_self()) << "the bomb's cell blocks";
    p1.events.content_bomb.clear();
    world.run(3.1f);
    const std::string& bombs = p1.events.content_bomb;
    for (const char* piece : {"+explo_mid-5-5-0", "+ngang_ani-5-6-90", "+ngon_ani-5-7-0", "+ngang_ani-5-4-90",
                              "+ngon_ani-5-3-180", "+ngang_ani-6-5-0", "+ngon_ani-7-5-270",
                              "+ngang_ani-4-5-0", "+ngon_ani-3-5-90"})
        EXPECT_NE(bombs.find(piece), std::string::npos) << piece << " in " << bombs;
    EXPECT_EQ(GamePlay_multi::instances->player_1_bomb_count, 0);
    EXPECT_FALSE(cell(*gen.tileBank, 5, 5).active_self());
}

TEST_F(BattleMapTest, Player2sBombExplodesOnPlayer1AndPublishesItsPieces) {
    // Player 2's bomb, made on player 1's device from player 2's event, explodes there like player 1's own:
    // its pieces go out with their angles; it takes nothing from player 1's bomb count.
    player_1_gen_stone& gen = player1(1);
    player_1_action& p1 = *player_1_action::instances.get();
    for (const Ref<GameObject>& e : gen.list_Enemy)
        world.engine.destroy(*e.get());
    for (auto [c, r] : {std::pair{9, 5}, {9, 6}, {9, 4}, {10, 5}, {8, 5}})
        cell(*gen.tileBank, c, r).set_active(false);
    GamePlay_multi& match = *GamePlay_multi::instances.get();
    p1.events.content_bomb.clear();
    player_1_2_action::instances->apply_events("+9-5");
    world.step();
    EXPECT_TRUE(cell(*gen.tileBank, 9, 5).active_self()) << "the bomb's cell blocks";
    // A second later player 1 places its own in its corner and steps aside.
    world.run(1.0f);
    p1.DatBomb();
    p1.game_object().set_position(Vec3{3.0f, 1.0f, 0.0f});
    world.run(2.2f);
    const std::string& bombs = p1.events.content_bomb;
    for (const char* piece : {"+explo_mid-9-5-0", "+ngon_ani-9-6-0", "+ngon_ani-9-4-180",
                              "+ngon_ani-10-5-270", "+ngon_ani-8-5-90"})
        EXPECT_NE(bombs.find(piece), std::string::npos) << piece << " in " << bombs;
    EXPECT_EQ(match.player_1_bomb_count, 1) << "player 2's bomb took nothing from player 1's count";
    world.run(1.0f);
    EXPECT_EQ(match.player_1_bomb_count, 0) << "player 1's own gave its count back";
    EXPECT_FALSE(cell(*gen.tileBank, 9, 5).active_self());
}

TEST_F(BattleMapTest, Player2BombsRefusedOnStonesAndOffTheField) {
    player1(1);
    player_1_2_action& p2 = *player_1_2_action::instances.get();
    p2.apply_events("+0-0+99-99+abc-1+-5-3+2-2+5-5+chaos");
    EXPECT_EQ(p2.bombs_received, 1) << "only (5, 5)";
    EXPECT_TRUE(GamePlay_multi::instances->chaos_status);
    // Positions outside the open field are ignored; the speed still applies.
    const Vec3 before = p2.game_object().position();
    p2.apply_state("#pl2+16+5+u+4");
    EXPECT_EQ(p2.game_object().position().x, before.x);
    EXPECT_FLOAT_EQ(p2.speed, 4.0f);
    p2.apply_state("#pl2+nan+5+u+x");
    EXPECT_FLOAT_EQ(p2.speed, 4.0f) << "an unreadable speed is skipped";
    p2.apply_state("#pl2+3+5+u+4+die");
    EXPECT_TRUE(player_1_action::instances->player_2_die_status);
}

TEST_F(BattleMapTest, APlayer2BombFloodIsCappedAndMadeAFewBombsAFrame) {
    player1(1);
    player_1_2_action& p2 = *player_1_2_action::instances.get();
    std::string flood;
    for (int i = 0; i < 2000; ++i)
        flood += player2_bomb_item(5, 5);
    p2.apply_events(flood);
    const int per_frame = static_cast<int>(player_1_2_action::kBombsPerFrame);
    EXPECT_EQ(p2.bombs_received, per_frame) << "one frame makes a few; the rest wait";
    for (int i = 0; i < 50; ++i) {
        const int before = p2.bombs_received;
        world.step();
        EXPECT_LE(p2.bombs_received - before, per_frame);
    }
    EXPECT_EQ(p2.bombs_received, static_cast<int>(kMaxBombsPerMessage)) << "the rest of the flood is dropped";
    EXPECT_TRUE(world.engine.log().contains(
        "player_1_2_action: 1744 of player 2's bomb items dropped, more than real play sends (logged once)"));
}

TEST_F(BattleMapTest, APlayer1FloodIsCappedAndShownAFewItemsAFrame) {
    std::string text = player1(1).content;
    for (int i = 0; i < 40; ++i)
        text += "+1-5-5";
    player_2_gen_stone& gen = player2(text);
    EXPECT_EQ(gen.list_Enemy.size(), kMaxMapEnemies) << "a map holds no more enemies than real play makes";
    player_2_event& p2 = *player_2_event::instances.get();
    std::string events = "#bom";
    for (int i = 0; i < 1000; ++i)
        events += "+enable-5-5";
    for (int i = 0; i < 10000; ++i)
        events += "+ngon_ani-5-7-0";
    events += "\n#brick";
    for (int i = 0; i < 1000; ++i)
        events += "+disable-4-5";
    events += "\n#enemy";
    for (int i = 0; i < 100; ++i)
        events += "+ene_ani-1-1-" + std::to_string(i % 15);
    p2.apply_player1_events(events);
    EXPECT_EQ(p2.bombs_seen + p2.pieces_seen, static_cast<int>(player_2_event::kBombItemsPerFrame));
    EXPECT_EQ(p2.bricks_seen, static_cast<int>(player_2_event::kBricksPerFrame));
    EXPECT_EQ(p2.enemy_deaths_seen, static_cast<int>(kMaxMapEnemies));
    for (int i = 0; i < 100; ++i)
        world.step();
    EXPECT_EQ(p2.bombs_seen, static_cast<int>(kMaxBombsPerMessage));
    EXPECT_EQ(p2.pieces_seen, static_cast<int>(kMaxPiecesPerMessage));
    EXPECT_EQ(p2.bricks_seen, static_cast<int>(kMaxBricksPerMessage));
    EXPECT_EQ(log_lines_with("of player 1's event items dropped"), 1);
}

TEST_F(BattleMapTest, Player2BombsOutOfReachOfItsClockedReportsAreRefused) {
    player1(1);
    player_1_2_action& p2 = *player_1_2_action::instances.get();
    // Player 2 walks right along row 5 at 4 cells a second from (1, 5) at its clock 10, reporting every
    // 0.05 s, to (15, 5) at 13.5.
    Player2State s;
    s.y = 5.0f;
    s.direction = "r";
    s.speed = 4.0f;
    for (int i = 0; i <= 70; ++i) {
        s.clock = 10.0f + 0.05f * static_cast<float>(i);
        s.x = 1.0f + 4.0f * (*s.clock - 10.0f);
        p2.apply_state(build_player2_state(s));
    }
    struct Case {
        const char* why;
        int x, y;
        std::optional<float> clock;
        bool made;
    };
    const Case cases[] = {
        {"where it stood then", 3, 5, 10.5f, true},
        {"a write stalled 3.5 s: far from the last report, near the one of its time", 1, 5, 10.0f, true},
        {"a burst of several times at once (1)", 5, 5, 11.0f, true},
        {"a burst of several times at once (2)", 9, 5, 12.0f, true},
        {"past the last report: it may have walked on", 15, 9, 14.0f, true},
        {"a bomb of an earlier clock than any report", 1, 7, 9.0f, true},
        {"far from where it was then", 15, 9, 10.0f, false},
        {"just out of reach", 12, 5, 12.0f, false},
        {"without a clock only the field decides", 15, 9, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        world.step();
        const int before = p2.bombs_received;
        p2.apply_events(player2_bomb_item(c.x, c.y, c.clock));
        EXPECT_EQ(p2.bombs_received - before, c.made ? 1 : 0);
    }
    EXPECT_EQ(p2.bombs_refused, 2);
    EXPECT_EQ(log_lines_with("out of its reach"), 1) << "a refusal is logged once";

    // A plain player 2 sends no clocks: its reports give nothing to check a clocked bomb against.
    player1(1);
    player_1_2_action& plain = *player_1_2_action::instances.get();
    plain.apply_state("#pl2+1+5+r+4");
    plain.apply_events(player2_bomb_item(15, 9, 10.0f) + player2_bomb_item(15, 7));
    EXPECT_EQ(plain.bombs_received, 2);
}

TEST_F(BattleMapTest, Player2StampsItsStateAndBombsWithItsMatchClock) {
    const std::string text = player1(1).content;
    player2(text);
    world.run(0.5f);
    player_2_event& p2 = *player_2_event::instances.get();
    const GamePlay_multi& match = *GamePlay_multi::instances.get();
    const Player2StateReport report = parse_player2_state(p2.state_message());
    ASSERT_TRUE(report.clock.has_value());
    EXPECT_FLOAT_EQ(*report.clock, match.time_play);
    EXPECT_GT(*report.clock, 0.0f);
    p2.DatBomb();
    std::vector<Player2Event> bombs = parse_player2_events(p2.events.content_bomb);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0].clock, match.time_play);
}

TEST_F(BattleMapTest, OnlyPlayer2sOwnBombFiguresGiveBackItsCount) {
    const std::string text = player1(1).content;
    player2(text);
    player_2_event& p2 = *player_2_event::instances.get();
    GamePlay_multi& match = *GamePlay_multi::instances.get();
    p2.DatBomb();
    EXPECT_EQ(match.player_2_bomb_count, 1);
    EXPECT_NE(p2.events.content_bomb.find("+15-9"), std::string::npos);
    p2.DatBomb();
    EXPECT_EQ(match.player_2_bomb_count, 2);
    p2.DatBomb();
    EXPECT_EQ(match.player_2_bomb_count, 2) << "at its limit";
    p2.apply_player1_events("#bom+enable-5-5+enable-7-7");
    world.run(3.6f);
    EXPECT_EQ(match.player_2_bomb_count, 0) << "two own figures gave back two, player 1's none";
    EXPECT_EQ(player_2_bomb::instances.get(), nullptr);
}

TEST_F(BattleMapTest, WithTheServerGoneBothSidesPlayOnAndThePauseBoardLeadsHome) {
    // Player 1 plays on its own map, its bomb explodes, nothing is delivered and nothing breaks.
    player1(1);
    player_1_action& p1 = *player_1_action::instances.get();
    p1.DatBomb();
    world.run(4.0f);
    EXPECT_EQ(p1.pieces_published, 5) << "the centre, two tips and two flames stopped by the ring";
    EXPECT_FALSE(p1.events.content_bomb.empty()) << "kept until a write succeeds";
    session::test::tap(world, "go_pause");
    session::test::tap(world, "go_home");
    world.step();
    EXPECT_EQ(world.engine.screen_name(), "Home");

    // Player 2 after a restart waits for a map without the 5 s limit, and can still leave.
    session().multi_first_run = false;
    world.engine.load_scene_now("play_multi_2");
    world.run(6.0f);
    EXPECT_EQ(world.engine.screen_name(), "play_multi_2");
    EXPECT_FALSE(player_2_gen_stone::instances->gave_up);
    session::test::tap(world, "go_pause");
    session::test::tap(world, "go_home");
    world.step();
    EXPECT_EQ(world.engine.screen_name(), "Home");

    // On the first match after joining it gives up after 5 s and stops asking for the map.
    session().multi_first_run = true;
    world.engine.load_scene_now("play_multi_2");
    world.run(5.2f);
    EXPECT_TRUE(player_2_gen_stone::instances->gave_up);
    EXPECT_TRUE(GamePlay_multi::instances->no_player_1);
    world.run(2.2f);
    EXPECT_EQ(world.engine.screen_name(), "multi_list_battle");
}

TEST_F(BattleMapTest, KeysSteerBothPlayersThroughThePadControls) {
    const std::string text = player1(1).content;
    player_1_action& p1 = *player_1_action::instances.get();
    world.engine.input().queue(KeyEvent{"Up", true});
    world.step();
    EXPECT_TRUE(p1.walker.move_up);
    world.engine.input().queue(KeyEvent{"Up", false});
    world.engine.input().queue(KeyEvent{"Space", true});
    world.step();
    world.engine.input().queue(KeyEvent{"Space", false});
    world.step();
    EXPECT_EQ(p1.bombs_placed, 1) << "Space is the bomb button";

    player2(text);
    player_2_event& p2 = *player_2_event::instances.get();
    world.engine.input().queue(KeyEvent{"Left", true});
    world.step();
    EXPECT_TRUE(p2.walker.move_left);
    world.engine.input().queue(KeyEvent{"Left", false});
    world.engine.input().queue(KeyEvent{"Z", true});
    world.step();
    world.engine.input().queue(KeyEvent{"Z", false});
    world.step();
    EXPECT_EQ(p2.bombs_placed, 1);
}

TEST_F(BattleMapTest, EscapeOpensAndClosesThePauseBoardWhilePlayGoesOn) {
    // The board covers the middle of the screen only: a match cannot stop, so the pad (a finger on it, and
    // the game keys the board does not take) still works while it is up. Space goes to the board alone.
    player1(1);
    player_1_action& p1 = *player_1_action::instances.get();
    auto press = [&](const char* key) {
        world.engine.input().queue(KeyEvent{key, true});
        world.step();
        world.engine.input().queue(KeyEvent{key, false});
        world.step();
    };
    press("Escape");
    EXPECT_EQ(world.engine.screen_name(), "play_multi") << "Escape stays in the match";
    ASSERT_NE(world.engine.find("go_home"), nullptr) << "the pause board is up";
    press("Z");
    EXPECT_EQ(p1.bombs_placed, 1);
    press("Space");
    EXPECT_EQ(world.engine.find("go_home"), nullptr) << "Space presses the board's highlighted Cancel";
    EXPECT_EQ(p1.bombs_placed, 1) << "and puts no bomb";
    press("Escape");
    ASSERT_NE(world.engine.find("go_home"), nullptr);
    press("P");
    EXPECT_EQ(world.engine.find("go_home"), nullptr) << "the pause board is closed";
    EXPECT_EQ(world.engine.screen_name(), "play_multi");
}

}  // namespace
}  // namespace kb::battle
