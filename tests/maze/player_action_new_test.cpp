/*
 * Drives the new maze mode's trail frame by frame in a headless engine and checks what it leaves
 * behind. Tests begin with open_field, then either lay a path one cell a frame or set up enemies
 * and counters by hand. A path that returns to its first cell must blast its ring and inside; one
 * that stays open must time out into walls. The later tests cover what costs a life and when the
 * level is passed, reading results from the player component, session, preferences and manager.
 */
#include "maze/player_action_new.h"

#include <set>

#include "bomber/bomber_templates.h"
#include "maze/maze_art.h"
#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

class TrailTest : public MazeTest {
  protected:
    // The clearing has to follow the load, because the load runs the frame that builds the field.
    void open_field() {
        load_new(1);
        clear_field();
        begin_play();
    }
    /// Starts a trail on `cells[0]` and moves the player through the rest, one cell a frame.
    void lay(const std::vector<Cell>& cells) {
        // The player stands on the first cell for a frame before the press, so the trail begins
        // there. Each later cell then gets a frame of its own; placing the player two cells on in
        // one frame would leave a gap in the path.
        place_player(float(cells[0].first), float(cells[0].second));
        step(1);
        fresh().DatBomb();
        step(1);
        for (std::size_t i = 1; i < cells.size(); ++i) {
            place_player(float(cells[i].first), float(cells[i].second));
            step(1);
        }
    }
    // A set drops repeats, so this tells which cells were blasted, not how many effects each one
    // got.
    std::set<Cell> blast_cells() {
        std::set<Cell> out;
        for (GameObject* o : named("boom_new"))
            out.insert({int(o->position().x), int(o->position().y)});
        return out;
    }
};

TEST_F(TrailTest, DatBombStartsATrailThatWallsTheFloorItCrosses) {
    open_field();
    lay(walk({5, 5}, "rr"));
    EXPECT_TRUE(fresh().dat_bom_new);
    // One marker per cell, the start included: "rr" from (5, 5) covers columns 5, 6 and 7.
    EXPECT_EQ(fresh().bomb_Bank.size(), 3u);
    EXPECT_EQ(fresh().di_xuyen, 1);
    for (int c : {5, 6, 7}) {
        EXPECT_TRUE(tile(c, 5).active_self());
        // A walled tile is active yet still named empty, so its name alone does not tell it from
        // open floor; the picture does.
        EXPECT_EQ(tile(c, 5).name(), tile::empty);
        EXPECT_EQ(tile(c, 5).sprite()->sheet, art::block_stone);
        EXPECT_EQ(tile(c, 5).sprite()->index, art::trail_wall_picture);
    }
    // A second press while laying does nothing.
    fresh().DatBomb();
    step(1);
    EXPECT_EQ(fresh().bomb_Bank.size(), 3u);
}

TEST_F(TrailTest, ASquareLoopExplodesItsEightRingCellsAndTheOneInsideAndRemovesEveryMarker) {
    open_field();
    GameObject& inner = make_brick(5, 4);
    GameObject& outer = make_brick(8, 4);
    step(1);
    lay(walk({4, 3}, "rruulldd"));
    const std::set<Cell> expected = {{4, 3}, {5, 3}, {6, 3}, {6, 4}, {6, 5}, {5, 5}, {4, 5}, {4, 4}, {5, 4}};
    EXPECT_EQ(blast_cells(), expected);
    for (const Cell& c : expected) {
        // The inside cell holds the brick, not a trail wall, so it has no wall picture and is
        // checked a frame later.
        if (c == Cell{5, 4})
            continue;
        EXPECT_FALSE(tile(c.first, c.second).active_self()) << c.first << "," << c.second;
        EXPECT_EQ(tile(c.first, c.second).sprite()->index, art::trail_wall_picture);
    }
    // The plain brick inside is destroyed once the effects touch it; the one outside is not.
    step(1);
    EXPECT_FALSE(inner.active_self());
    EXPECT_EQ(inner.name(), tile::empty);
    EXPECT_TRUE(outer.active_self());
    EXPECT_TRUE(fresh().bomb_Bank.empty());
    EXPECT_FALSE(fresh().dat_bom_new);
    EXPECT_EQ(fresh().time_dat_bom, 0.0f);
    EXPECT_TRUE(named("trail_marker").empty());
    // The effects go after half a second.
    run(0.55f);
    EXPECT_TRUE(named("boom_new").empty());
}

TEST_F(TrailTest, AnLShapedLoopExplodesNothingOutsideIt) {
    open_field();
    // (5, 4) lies within the loop's bounding box, columns and rows 1 to 5, but in the notch of the
    // L. Blasting the whole box would break this brick.
    GameObject& notch = make_brick(5, 4);
    step(1);
    lay(walk({1, 1}, "rrrruulluulldddd"));
    const std::set<Cell> blasted = blast_cells();
    EXPECT_EQ(blasted.count({5, 4}), 0u);
    EXPECT_EQ(blasted.count({5, 5}), 0u);
    // The 16 steps cover 16 different cells, as the last returns to the first. Inside are (2, 2),
    // (3, 2), (4, 2), (2, 3) and (2, 4).
    EXPECT_EQ(blasted.size(), 16u + 5u);
    EXPECT_TRUE(notch.active_self());
}

TEST_F(TrailTest, ATrailThatTimesOutLeavesWallsThatBlockEnemiesButNotThePlayer) {
    open_field();
    lay(walk({5, 5}, "rr"));
    run(10.1f);
    EXPECT_FALSE(fresh().dat_bom_new);
    EXPECT_TRUE(fresh().bomb_Bank.empty());
    EXPECT_TRUE(named("trail_marker").empty());
    for (int c : {5, 6, 7})
        EXPECT_TRUE(tile(c, 5).active_self());

    // An enemy walking down column 6 turns at the wall.
    GameObject* enemy = add_enemy(0, 6, 7);
    ASSERT_NE(enemy, nullptr);
    for (int i = 0; i < 300; ++i) {
        step(1);
        if (enemy->is_destroyed())
            break;
        const Vec3 p = enemy->position();
        // The band is the three walled cells of row 5, each reaching half a cell from its centre,
        // so the enemy's centre may never enter them.
        EXPECT_FALSE(p.y < 5.5f && p.y > 4.5f && p.x > 4.5f && p.x < 7.5f) << p.x << "," << p.y;
    }
    // The player walks through its own wall.
    place_player(6, 7);
    step(1);
    press_key("Down");
    run(1.5f);
    release_key("Down");
    step(1);
    // From row 7 the player has to cover over 2.4 cells, right through the wall at (6, 5).
    EXPECT_LT(player_pos().y, 4.6f);
}

TEST_F(TrailTest, FlamesAndLoopExplosionsNeverCostALifeButAnEnemyDoes) {
    open_field();
    place_player(5, 5);
    step(1);
    session->life_left = 3;
    for (std::string_view flame : {bomber::path::flame_middle, std::string_view("Prefab_maze/boom_new")}) {
        engine.instantiate(flame, Vec3{5, 5, 0}, 0.0f);
        step(2);
        EXPECT_EQ(session->life_left, 3) << flame;
        EXPECT_FALSE(fresh().die_staus);
    }
    // The enemy comes last because a death sets die_staus, which the loop above needs to be false.
    add_enemy(0, 5, 5);
    step(2);
    EXPECT_EQ(session->life_left, 2);
    EXPECT_TRUE(fresh().die_staus);
    EXPECT_TRUE(manager().chaos_status || manager().shake.frame_chaos > 0);
    // A death resets the power-ups but the player still walks through its walls.
    EXPECT_EQ(fresh().di_xuyen, 1);
    EXPECT_EQ(prefs().get_int("bom_max"), 2);
}

TEST_F(TrailTest, TheLevelIsPassedWhenNoEnemyIsLeft) {
    open_field();
    session->level = 4;
    prefs().set_int("max_level", 3);
    fresh().enemy_remain = 0;
    step(1);
    EXPECT_EQ(session->level, 5);
    // The record follows the level just reached: it goes from 3 to 5, not up by one.
    EXPECT_EQ(prefs().get_int("max_level"), 5);
    EXPECT_TRUE(manager().pass_level);
    step(5);
    EXPECT_EQ(session->level, 5);  // once
}

TEST_F(TrailTest, OneEnemyLeftKeepsTheLevelGoingUntilTheLastIsKilled) {
    open_field();
    session->level = 4;
    GameObject* first = add_enemy(0, 7, 5);
    GameObject* last = add_enemy(0, 11, 7);
    // Set before the next frame runs, since a frame that finds the count at zero passes the level.
    fresh().enemy_remain = 2;
    step(1);
    // The position is read after the frame, so the effect lands where the enemy is now, even if it
    // has moved.
    engine.instantiate("Prefab_maze/boom_new", first->position(), 0.0f);
    step(3);
    ASSERT_EQ(fresh().enemy_remain, 1);
    EXPECT_FALSE(manager().pass_level);
    EXPECT_EQ(session->level, 4);
    engine.instantiate("Prefab_maze/boom_new", last->position(), 0.0f);
    step(3);
    EXPECT_TRUE(manager().pass_level);
    EXPECT_EQ(session->level, 5);
}

}  // namespace
}  // namespace kb::maze::testing
