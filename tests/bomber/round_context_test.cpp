#include "bomber/round_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "bomber/blast_rays.h"
#include "bomber/bomber_figure.h"
#include "bomber/bomber_templates.h"
#include "bomber/field_build.h"
#include "bomber/round_state.h"
#include "bomber/tile_names.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"

namespace kb::bomber::testing {
namespace {

// A round that is not the single-player bomber's: its own manager, figure and field, so the bombs, bricks
// and enemies show that they change only what the context hands them.
class StandInManager : public Behaviour, public RoundState {
  public:
    std::string_view class_name() const override { return "StandInManager"; }
    // Each value shown is appended to a list, so a test can tell whether the display was updated
    // at all and which value came last.
    void show_lives(int lives) override { lives_shown.push_back(lives); }
    void show_score(int score) override { scores_shown.push_back(score); }
    std::vector<int> lives_shown, scores_shown;
};

class StandInFigure : public Behaviour, public BomberFigure {
  public:
    std::string_view class_name() const override { return "StandInFigure"; }
};

class StandInRound : public Behaviour, public RoundContext {
  public:
    std::string_view class_name() const override { return "StandInRound"; }
    // The round installs itself as the current context under its own token, so a test needs no
    // further setup before it spawns bombs or enemies.
    void awake() override { RoundContext::make_current(this, token()); }
    // This is the same shared bank that the fixture's field builder fills, so objects asking the
    // context for the field meet the tiles the test arranged.
    TileBankRef field() const override { return bank; }
    float enemy_speed_factor() const override { return 1.0f; }
    RoundState* round() const override { return manager; }
    BomberFigure* player() const override { return figure; }
    bool pillars_hidden() const override { return hidden; }

    TileBankRef bank = std::make_shared<TileBank>();
    // Both pointers stay null until the fixture sets them; the objects themselves are created
    // through the engine.
    StandInManager* manager = nullptr;
    StandInFigure* figure = nullptr;
    bool hidden = false;
};

class RoundContextTest : public ::testing::Test {
  protected:
    RoundContextTest() {
        register_templates(engine);
        session = &engine.create_object("DontDestroy_manager").add<session::DontDestroy_manager>();
        manager = &engine.create_object("manager").add<StandInManager>();
        figure = &engine.create_object("figure").add<StandInFigure>();
        round = &engine.create_object("round").add<StandInRound>();
        round->manager = manager;
        round->figure = figure;
        // The value 2 is the blast length the bomb test counts on. bomb_count starts at 1 because
        // the tests spawn a bomb directly, and its explosion is expected to take the count back to
        // 0.
        manager->bom_dai = 2;
        manager->bomb_count = 1;
        figure->enemy_remain = 5;
        world.step(1);
    }

    /// An open field of hidden floor inside the stone ring, pillars shown or hidden.
    void build_open_field(bool pillars_shown) {
        config.stone = std::string(path::stone);
        config.brick = std::string(path::brick);
        config.brick_off = std::string(path::brick_off);
        config.pillars_shown = pillars_shown;
        config.power_ups = false;
        // The builder writes into the round's own bank, so its tiles are the ones that tile() and
        // the context see.
        FieldBuild build(engine, config, *round->bank);
        std::vector<Ref<GameObject>> none;
        build.run(none);
        // Everything but stone becomes nameless hidden floor, so blasts meet only the ring and any
        // pillars. Stone tiles keep both their name and their shown state, which leaves hidden
        // pillars as inactive tiles still named stone.
        for (GameObject* t : *round->bank) {
            if (t->name() != tile::stone) {
                t->set_name(std::string(tile::empty));
                t->set_active(false);
            }
        }
        // Enemies the builder may have placed are removed, and one step is run before the test
        // starts, so that they cannot walk into a flame or change the count.
        for (GameObject* e : engine.find_all_with_tag("enemy"))
            engine.destroy(*e);
        world.step(1);
    }
    GameObject& tile(int c, int r) { return *(*round->bank)[static_cast<std::size_t>(grid::index(c, r))]; }

    kb::test::TestWorld world;
    // The reference binds to the world declared just above it. Members are initialised in order of
    // declaration, so the world has to stay first.
    Engine& engine = world.engine;
    FieldConfig config;
    session::DontDestroy_manager* session = nullptr;
    StandInManager* manager = nullptr;
    StandInFigure* figure = nullptr;
    StandInRound* round = nullptr;
};

TEST_F(RoundContextTest, ABombExplodesWithTheContextsLengthAndFreesTheContextsCapacity) {
    build_open_field(true);
    engine.instantiate(path::bomb, Vec3{5, 5, 1}, 0.0f);
    // The run is long enough for the bomb to burst and short enough for its flames to be still
    // there to count.
    world.run(3.05f);
    EXPECT_EQ(manager->bomb_count, 0);
    // Length 2: segments next to the bomb, tips two cells away.
    int tips = 0;
    for (GameObject* f : engine.find_all_with_tag("explo"))
        tips += f->name() == "explo_ngon" ? 1 : 0;
    EXPECT_EQ(tips, 4);
    // Nine pieces are one at the centre plus four arms of two: a segment and a tip in each
    // direction.
    EXPECT_EQ(engine.find_all_with_tag("explo").size(), 9u);
}

TEST_F(RoundContextTest, ABombOnAHiddenPillarLeavesItHiddenOnlyWhileTheContextSaysPillarsAreHidden) {
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden);
        // The field is built with pillars hidden in both passes, so tile (4, 4) starts out
        // inactive each time. Only the context's answer differs.
        build_open_field(false);
        round->hidden = hidden;
        // The explosion in the previous pass lowered the count, so it is set again for the new
        // bomb.
        manager->bomb_count = 1;
        engine.instantiate(path::bomb, Vec3{4, 4, 1}, 0.0f);
        world.step(2);
        EXPECT_TRUE(tile(4, 4).active_self());  // the bomb's cell is solid while it lives
        EXPECT_EQ(tile(4, 4).name(), tile::stone);
        world.run(3.05f);
        // After the burst the tile goes back to inactive if the context hides pillars; otherwise
        // it stays shown as ordinary stone.
        EXPECT_EQ(tile(4, 4).active_self(), !hidden);
        // The flames of this pass must be gone before the field is built again, or they could
        // reach into the next pass.
        world.run(0.6f);  // the flames go
    }
}

TEST_F(RoundContextTest, AnEnemyKilledByAFlameLowersTheContextsCountAndShowsItsScore) {
    build_open_field(true);
    session->score_int = 300;
    GameObject* enemy = engine.instantiate(path::enemy[0], Vec3{7, 5, 0}, 0.0f);
    ASSERT_NE(enemy, nullptr);
    world.step(1);
    // The cell (5, 6) is next to the bomb at (5, 5), well inside a blast of length 2.
    enemy->set_position({5, 6, 0});
    engine.instantiate(path::bomb, Vec3{5, 5, 1}, 0.0f);
    // The enemy is put back before each step because it would otherwise wander out of the blast.
    // The loop ends in the frame the count changes, so the enemy is not moved again after its
    // death; 200 frames is the limit if no kill comes.
    for (int i = 0; i < 200 && figure->enemy_remain == 5; ++i) {
        enemy->set_position({5, 6, 0});
        world.step(1);
    }
    EXPECT_EQ(figure->enemy_remain, 4);
    EXPECT_TRUE(manager->chaos_status);
    ASSERT_FALSE(manager->scores_shown.empty());
    // The score starts at 300, so this kill is worth 100. Only the last value shown is compared,
    // as earlier updates do not matter here.
    EXPECT_EQ(manager->scores_shown.back(), 400);
    EXPECT_TRUE(figure->boom_sound_status);
}

TEST_F(RoundContextTest, TakingAPowerUpChangesTheContextsFigureAndManager) {
    build_open_field(true);
    GameObject* brick = engine.instantiate(path::brick, Vec3{3, 1, 0}, 0.0f);
    // The name decides which power-up the brick gives; with this one, touching it adds a life. It
    // is set before the taker exists, so the contact finds it in place.
    brick->set_name("canmoveB_them_mang");
    GameObject& taker = engine.create_object("taker");
    taker.set_tag("player");
    // The taker is no real figure, only a body with a collider and the player tag. That is enough
    // to pick the item up, and the effect must then land on the context's figure and manager.
    taker.add_body(BodyType::kinematic);
    taker.add_box_collider({0.5f, 0.5f});
    taker.set_position({3, 1, 0});
    session->life_left = 2;
    world.step(2);
    EXPECT_EQ(session->life_left, 3);
    ASSERT_FALSE(manager->lives_shown.empty());
    EXPECT_EQ(manager->lives_shown.back(), 3);
    EXPECT_FALSE(brick->active_self());
}

TEST_F(RoundContextTest, AFieldWithoutPillarsOrPowerUpsStillHidesTheGateAndPicturesEveryTileInOrder) {
    std::vector<std::pair<int, TileKind>> pictured;
    config.stone = std::string(path::stone);
    config.brick = std::string(path::brick);
    config.brick_off = std::string(path::brick_off);
    config.enemies = {std::string(path::enemy[0]), std::string(path::enemy[1]), std::string(path::enemy[2]),
                      std::string(path::enemy[3]), std::string(path::enemy[4])};
    config.level_source = [] { return 2; };
    config.pillars_shown = false;
    config.power_ups = false;
    // The callback records every tile it is given, together with its index, so both the number and
    // the order of the calls can be checked.
    config.picture = [&](GameObject&, TileKind kind, int index) { pictured.emplace_back(index, kind); };
    std::vector<Ref<GameObject>> enemies;
    FieldBuild build(engine, config, *round->bank);
    EXPECT_EQ(build.level(), 2);
    EXPECT_EQ(build.run(enemies), 6);
    EXPECT_EQ(enemies.size(), 6u);

    // One call for each cell, with the indexes running 0, 1, 2 and so on as checked below, means
    // the pictures follow the order of the bank.
    ASSERT_EQ(pictured.size(), static_cast<std::size_t>(grid::cell_count));
    int pillars = 0, gates = 0, items = 0;
    for (std::size_t i = 0; i < pictured.size(); ++i) {
        EXPECT_EQ(pictured[i].first, static_cast<int>(i));
        const GameObject& t = *(*round->bank)[i];
        // A pillar is still reported as a pillar and named stone when it is not shown; only its
        // active state differs.
        if (pictured[i].second == TileKind::pillar) {
            ++pillars;
            EXPECT_EQ(t.name(), tile::stone);
            EXPECT_FALSE(t.active_self());
        }
        gates += t.name() == tile::gate ? 1 : 0;
        // Searching backwards from position 0 tests whether the name starts with the prefix. The
        // gate is left out by name so that it is not counted as an item as well.
        items += t.name().rfind(tile::hidden_prefix, 0) == 0 && t.name() != tile::gate ? 1 : 0;
    }
    EXPECT_EQ(pillars, 28);
    EXPECT_EQ(gates, 1);
    EXPECT_EQ(items, 0);
}

TEST(BlastRaysPassThrough, PlainBricksLetTheFlameThroughWhileOtherShownTilesStopIt) {
    // A row of tiles to the right of (1, 5): brick, bomb cell, hidden floor, a brick hiding an item.
    Engine engine;
    TileBank bank;
    // One tile is added per cell in index order, because the ray looks tiles up by grid::index.
    // Inactive tiles named empty are the hidden floor.
    for (int i = 0; i < grid::cell_count; ++i) {
        GameObject& t = engine.create_object(std::string(tile::empty));
        t.set_active(false);
        bank.push_back(&t);
    }
    auto put = [&](int c, std::string_view name) {
        GameObject& t = *bank[static_cast<std::size_t>(grid::index(c, 5))];
        t.set_name(std::string(name));
        t.set_active(true);
    };
    // Columns 2 and 3 hold plain bricks, column 4 keeps its hidden floor, and the brick in column
    // 5 carries an item name, so it does not count as plain.
    put(2, tile::brick);
    put(3, tile::brick);
    put(5, "nomoveB_brick-bom_dai");
    struct Case {
        bool through;
        std::vector<std::pair<int, FlameKind>> pieces;
    };
    // Without the pass-through rule the first brick ends the ray with an effect at column 2. With
    // it, columns 2 to 4 become segments and the item brick at column 5 ends the ray, before the
    // length of 6 is used up, so no tip appears.
    const Case cases[] = {
        {false, {{2, FlameKind::effect}}},
        {true,
         {{2, FlameKind::segment}, {3, FlameKind::segment}, {4, FlameKind::segment}, {5, FlameKind::effect}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, FlameKind>> got;
        auto spawn = [&](int col, int, FlameKind kind, float) { got.emplace_back(col, kind); };
        if (c.through)
            BlastRays::ray(bank, 1, 5, Dir::right, 6, spawn, BlastRays::through_plain_bricks);
        else
            BlastRays::ray(bank, 1, 5, Dir::right, 6, spawn);
        EXPECT_EQ(got, c.pieces) << c.through;
    }
}

}  // namespace
}  // namespace kb::bomber::testing
