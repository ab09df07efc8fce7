#include "maze/enemy_move.h"

#include <cmath>

#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

class MazeEnemyTest : public MazeTest {
  protected:
    enemy_move& behaviour(GameObject* e) { return *e->get<enemy_move>(); }
};

TEST_F(MazeEnemyTest, TheSpeedIsTheKindsTimesTheLevelsFactorButNeverAboveFiveCellsASecond) {
    struct Case {
        int level;
        int kind;
        float speed;
    };
    const Case cases[] = {{1, 0, 1.4f},   {100, 0, 2.8f}, {100, 4, 4.4f},
                          {200, 3, 5.0f}, {500, 0, 5.0f}, {500, 4, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " kind " + std::to_string(c.kind));
        load_classic(c.level, 1);
        clear_field();
        GameObject* e = add_enemy(c.kind, 5, 5);
        step(1);
        EXPECT_FLOAT_EQ(behaviour(e).speed, c.speed);
    }
}

TEST_F(MazeEnemyTest, EnemiesNeverWalkFasterThanFiveCellsASecond) {
    load_classic(500, 0);  // every pillar hidden: long open runs
    clear_field();
    std::vector<GameObject*> walkers;
    for (int k = 0; k < 5; ++k)
        walkers.push_back(add_enemy(k, 3 + 2 * k, 1 + k));
    step(1);
    std::vector<Vec3> last;
    for (GameObject* e : walkers)
        last.push_back(e->position());
    float walked = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        step(1);
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const Vec3 p = walkers[i]->position();
            const float d = std::fabs(p.x - last[i].x) + std::fabs(p.y - last[i].y);
            // One frame's step, and at most the snap to a centre that the step was about to reach.
            EXPECT_LE(d, 2.0f * 5.0f / 60.0f + 1e-4f) << i << " at frame " << frame;
            walked += d;
            last[i] = p;
        }
    }
    EXPECT_GT(walked, 5 * 20.0f);  // they do walk, at full speed most of the time
}

TEST_F(MazeEnemyTest, EnemiesWearTheModesSkinAndOnlyTheLastKindPassesBricks) {
    load_classic(1, 1);
    clear_field();
    GameObject* e0 = add_enemy(0, 5, 5);
    GameObject* e4 = add_enemy(4, 7, 5);
    step(1);
    EXPECT_EQ(behaviour(e0).man_woman, 1);
    EXPECT_EQ(e0->local_scale.x, 4.0f);
    EXPECT_EQ(e0->animator()->animation, "chara_item_edit_4");
    EXPECT_FALSE(behaviour(e0).pass_brick);
    EXPECT_TRUE(behaviour(e4).pass_brick);
    EXPECT_EQ(e4->animator()->animation, "chara_item_edit_16");

    load_new(1, 1);
    clear_field();
    GameObject* z = add_enemy(2, 5, 5);
    step(2);
    EXPECT_EQ(behaviour(z).man_woman, 2);
    EXPECT_EQ(z->local_scale.x, 3.0f);
    const char letters[4] = {'u', 'r', 'd', 'l'};
    EXPECT_EQ(z->animator()->animation, std::string("zombies_2_") + letters[behaviour(z).chooser.rand_store]);
    GameObject* z4 = add_enemy(4, 9, 5);
    step(2);
    EXPECT_EQ(z4->animator()->animation, "zombies_4");
}

TEST_F(MazeEnemyTest, AKillShowsTheNewScoreAsABareNumberAndCountsAgainstTheModesPlayer) {
    for (bool new_mode : {false, true}) {
        SCOPED_TRACE(new_mode);
        new_mode ? load_new(1, 1) : load_classic(1, 1);
        clear_field();
        session->score_int = 200;
        figure().enemy_remain = 2;
        GameObject* e = add_enemy(0, 6, 5);
        step(1);
        engine.instantiate(bomber::path::flame_middle, e->position(), 0.0f);
        step(2);
        EXPECT_EQ(figure().enemy_remain, 1);
        EXPECT_EQ(session->score_int, 300);
        EXPECT_EQ(kit_text(manager().score), "300");
        EXPECT_TRUE(named("enemy0_maze").empty());  // removed at the end of the frame
    }
}

TEST_F(MazeEnemyTest, ATrailWallLaidInTheCellAnEnemyIsEnteringTurnsItBack) {
    struct Case {
        int code;    // the direction walked: 0 up, 1 right, 2 down, 3 left
        int frames;  // frames walked before the wall goes up (0: it has just chosen the way)
    };
    const Case cases[] = {{0, 20}, {1, 20}, {2, 20}, {3, 20}, {0, 0}, {1, 40}, {2, 1}, {3, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.code << " after " << c.frames << " frames");
        load_new(1, 0);
        clear_field();
        GameObject* e = add_enemy(0, 5, 5);
        step(1);
        enemy_move& m = behaviour(e);
        constexpr int dx[4] = {0, 1, 0, -1};
        constexpr int dy[4] = {1, 0, -1, 0};
        e->set_position({5.0f, 5.0f, 0.0f});
        m.chooser.xx = dx[c.code];
        m.chooser.yy = dy[c.code];
        m.chooser.rand_store = c.code;
        step(c.frames);
        const Cell ahead{5 + dx[c.code], 5 + dy[c.code]};
        // The player lays the first marker of a trail there; the round has not begun, so the enemy
        // cannot hurt it.
        place_player(float(ahead.first), float(ahead.second));
        fresh().DatBomb();
        ASSERT_TRUE(tile(ahead.first, ahead.second).active_self());
        auto off_wall = [&] {
            const Vec3 p = e->position();
            return std::fabs(p.x - float(ahead.first)) + std::fabs(p.y - float(ahead.second));
        };
        // From the next frame on it walks away, and soon stands clear of the wall.
        float last = off_wall();
        for (int frame = 0; frame < 90; ++frame) {
            step(1);
            ASSERT_GE(off_wall(), last - 1e-5f) << "walking into the wall at frame " << frame;
            last = off_wall();
        }
        EXPECT_GE(last, 1.0f);
    }
}

}  // namespace
}  // namespace kb::maze::testing
