/*
 * Plays short scripted scenes on a classic maze level and checks what bombs, flames, the gate, the
 * skins and the companion do to the state of the game. Most scenes start from a cleared, running
 * field, set a few values by hand and then step the engine, because the results are produced by
 * the game's own updates and not by the calls in the test. They are read back from the manager,
 * the player object, the tiles, the session and the stored preferences.
 */
#include "maze/player_action.h"

#include <map>

#include "maze/bomb_explotion_team.h"
#include "maze/maze_art.h"
#include "maze/player_action_team.h"
#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

class ClassicTest : public MazeTest {
  protected:
    // The order matters: there must be a level before it can be cleared, and play begins on the
    // cleared field.
    void open_field(int full_mode = 1) {
        load_classic(1, full_mode);
        clear_field();
        begin_play();
    }
    /// Flame pieces by cell.
    std::multimap<Cell, std::string> flames() {
        // A multimap, because several pieces may lie on one cell and count() has to show that. The
        // casts cut off the fraction, so a piece at (5.0, 8.0) is filed under cell {5, 8}.
        std::multimap<Cell, std::string> out;
        for (GameObject* f : engine.find_all_with_tag("explo"))
            out.insert({{int(f->position().x), int(f->position().y)}, f->name()});
        return out;
    }
};

TEST_F(ClassicTest, WithTheCompanionABombAtColumnFiveRowTwoBringsACompanionBombAtRowEight) {
    open_field(0);  // pillars hidden: open rows
    place_player(5, 2);
    step(1);
    manager().player_team_click();
    manager().bom_dai = 3;
    GameObject& first = make_brick(6, 8);
    GameObject& second = make_brick(7, 8);
    GameObject& item = make_brick(4, 8, "nomoveB_brick-bom_dai");
    step(1);
    classic().DatBomb();
    step(1);
    std::vector<GameObject*> team = named("bomb_team");
    ASSERT_EQ(team.size(), 1u);
    // Row 2 is mirrored to row 8, equally far from row 5 on the other side (10 - 2 = 8), while the
    // column stays 5.
    EXPECT_EQ(team[0]->position(), (Vec3{5, 8, 1}));
    EXPECT_EQ(manager().bomb_count, 1);      // the companion's bomb is not counted
    EXPECT_FALSE(tile(5, 8).active_self());  // nor does it make its cell solid

    // Both explode after 3 s; the companion's rays run through plain bricks and stop at the power-up brick.
    place_player(1, 1);
    // At (1, 1) the player shares neither row nor column with the bombs at (5, 2) and (5, 8), so
    // their rays pass it by.
    run(3.0f);
    const auto f = flames();
    EXPECT_EQ(f.count({6, 8}), 1u);
    EXPECT_EQ(f.count({7, 8}), 1u);
    // With bom_dai at 3 the ray to the right covers columns 6, 7 and 8, and its last cell, 5 + 3 =
    // 8, carries the end piece.
    EXPECT_EQ(f.find({8, 8})->second, "explo_ngon");
    EXPECT_EQ(f.find({4, 8})->second, "explo_add");
    step(1);
    EXPECT_FALSE(first.active_self());
    EXPECT_FALSE(second.active_self());
    EXPECT_EQ(item.name(), "canmoveB_bom_dai");  // uncovered by the blast effect, not hidden by the bomb
    EXPECT_EQ(manager().bomb_count, 0);
}

TEST_F(ClassicTest, TheCompanionMirrorsThePlayerAcrossTheMiddleRow) {
    open_field();
    manager().player_team_click();
    EXPECT_TRUE(manager().player_team_status);
    EXPECT_FALSE(engine.find("teamate"));
    place_player(3, 2);
    step(2);
    GameObject* team = engine.find("player_team");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->position(), (Vec3{3, 8, 0}));
    EXPECT_EQ(team->local_scale.x, 3.6f);
}

TEST_F(ClassicTest, ThreeSkinPressesComeBackToTheFirstSkinAndTheEnemiesFollow) {
    load_classic(1, 1);
    struct Expect {
        int skin;
        float scale;
        const char* label;
        float enemy_scale;
    };
    // Skin numbers go up by one and wrap round after 2: starting from skin 1, three presses give
    // 2, 0 and 1.
    for (const Expect& e :
         {Expect{2, 2.0f, "Man", 3.0f}, Expect{0, 6.3f, "Woman", 6.0f}, Expect{1, 3.6f, "Crawlix", 4.0f}}) {
        manager()._Change_sprite();
        step(2);
        EXPECT_EQ(manager().man_woman, e.skin);
        EXPECT_EQ(classic().man_woman, e.skin);
        EXPECT_EQ(classic().game_object().local_scale.x, e.scale);
        EXPECT_EQ(kit_text(manager().man_woman_txt), e.label);
        // The collider's size is local, so it has to shrink as the scale grows: 0.2 at scale 3,
        // 0.1 at 6 and 0.15 at 4 all come to 0.6.
        for (GameObject* enemy : enemies()) {
            EXPECT_EQ(enemy->local_scale.x, e.enemy_scale);
            // The contact box stays the same size in the world.
            EXPECT_FLOAT_EQ(enemy->collider()->size.x * enemy->local_scale.x, 0.6f);
        }
        EXPECT_FLOAT_EQ(classic().game_object().collider()->size.x * e.scale, 0.6f);
    }
    step(3);
    EXPECT_FALSE(manager().change_sprite);
}

TEST_F(ClassicTest, TheOpenGatePassesTheLevelOnceAndRaisesTheStoredHighest) {
    open_field();
    session->level = 6;
    // The stored highest starts below the current level, so ending at 7 shows that it takes the
    // new level's number and is not merely raised by one to 5.
    prefs().set_int("max_level", 4);
    set_tile(3, 1, tile::gate, true);
    classic().enemy_remain = 0;
    step(1);
    EXPECT_EQ(tile(3, 1).name(), tile::gate_open);
    place_player(3, 1);
    step(2);
    EXPECT_EQ(session->level, 7);
    EXPECT_EQ(prefs().get_int("max_level"), 7);
    EXPECT_TRUE(manager().pass_level);
    // The player still stands on the open gate, and further steps must not take the level on to 8.
    step(3);
    EXPECT_EQ(session->level, 7);
    ASSERT_TRUE(manager().gameWin);
    EXPECT_TRUE(manager().gameWin->active_self());
}

TEST_F(ClassicTest, AFlameCostsALifeAndShakesTheCamera) {
    open_field();
    place_player(5, 5);
    session->life_left = 3;
    step(1);
    // A single flame piece without a bomb is enough to test the hit itself.
    engine.instantiate(bomber::path::flame_middle, Vec3{5, 5, 0}, 0.0f);
    step(2);
    EXPECT_EQ(session->life_left, 2);
    EXPECT_EQ(kit_text(manager().life_remain_txt), "Left 2");
    EXPECT_TRUE(manager().chaos_status);
}

TEST_F(ClassicTest, TheGateStaysShutWhileOneEnemyIsAlive) {
    open_field();
    set_tile(3, 1, tile::gate, true);
    GameObject* first = add_enemy(0, 7, 5);
    GameObject* last = add_enemy(0, 11, 7);
    // The count is set by hand to match the two enemies just placed; the gate depends on it
    // reaching 0.
    classic().enemy_remain = 2;
    step(1);
    engine.instantiate(bomber::path::flame_middle, first->position(), 0.0f);
    step(3);
    ASSERT_EQ(classic().enemy_remain, 1);
    EXPECT_FALSE(classic().status_gate);
    EXPECT_EQ(tile(3, 1).name(), tile::gate);
    engine.instantiate(bomber::path::flame_middle, last->position(), 0.0f);
    step(3);
    EXPECT_TRUE(classic().status_gate);
    EXPECT_EQ(tile(3, 1).name(), tile::gate_open);
}

TEST_F(ClassicTest, OwnBombsCostOneLifeEachAndNoneWhileTheShieldBlinks) {
    open_field();
    prefs().set_int("bom_dai", 2);
    manager().bom_dai = 2;
    session->life_left = 3;
    place_player(5, 5);
    step(1);
    // The bomber stays on its bomb: several flame pieces reach it, one death counts.
    classic().DatBomb();
    // 3.5 s outlasts the 3 s fuse, so the burst and the death it causes both fall within this run.
    run(3.5f);
    EXPECT_EQ(session->life_left, 2);
    EXPECT_TRUE(classic().bat_tu_status);
    // A second bomb bursts while the shield still blinks (no direction pressed since): no life lost.
    run(0.5f);
    classic().DatBomb();
    run(3.5f);
    EXPECT_EQ(session->life_left, 2);
    EXPECT_FALSE(manager().gameOver->active_self());
}

}  // namespace
}  // namespace kb::maze::testing
