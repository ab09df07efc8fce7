/*
 * Puts enemies straight into a running tank field, advances frames and reads back their state:
 * speed, firing, turning, contacts, hits and power-ups. The usual path is to play a level without
 * its own enemies, place a prefab, step so that the enemy starts, wait out its arrival and shield,
 * and then pin speed and timers so that only the tested behaviour can act. Tests on the fixture's
 * helpers share its single world, while those comparing kinds, levels, obstacles or power-ups
 * build a fresh world per case, so that no flag or timer carries over.
 */
#include "tank/enemy.h"

#include "tank/bullet_enemy.h"

#include <functional>

#include <gtest/gtest.h>

#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

/// A round without its own enemies, where the test places enemies of a chosen kind.
class EnemyTest : public ::testing::Test {
  protected:
    void enter(std::string_view map = test::kEmptyLevel, int level = 1) {
        w.play(map, level, false);
        // Far longer than any test here runs, so the limit is not reached midway.
        w.tank().max_time_bat_tu = 1e6f;
    }
    // The kind is passed as the object's name. The enemy reads it when it starts, which is why a
    // frame is stepped before the component is handed out; by then the object is called "enemy".
    enemy& add(const char* kind, Vec3 at) {
        GameObject& o = w.put("Prefabs/enemy", kind, at);
        w.tank().list_enemy.emplace_back(&o);
        w.step(1);
        return *o.get<enemy>();
    }
    /// Past the arrival (0.6 s) and the arrival shield (0.5 s); it then stands still and holds its fire.
    void ready(enemy& e) {
        // Arrival and shield take 0.6 + 0.5 = 1.1 s, so 1.2 s leaves a small margin.
        w.run(1.2f);
        e.speed = 0.0f;
        e.time_to_shoot = 1e6f;
        e.time_to_change = 1e6f;
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_FALSE(e.bat_tu_status);
    }
    /// A player shell right on the enemy.
    void shoot(enemy& e) {
        // Placed at the enemy's own position, so the hit depends on neither flight nor aim.
        w.put("Prefabs/bullet", "bullet", e.game_object().position());
        w.step(2);
    }
    TankWorld w;
};

TEST(EnemySpeed, FromTheHeaderTheKindAndTheLevel) {
    struct Case {
        const char* map;
        const char* kind;
        int level;
        float speed;
    };
    // The third header number is the enemy speed. For kind 2, 4 x 1.8 = 7.2, while 6 x 1.8 = 10.8
    // is cut to 10; for kind 3, 8 is cut to 6. The last row expects 1 x 0.3 + 1 + 0.02 = 1.32, the
    // same sum as without a header at 0.02 per level, so a header speed as low as 1.5 is not
    // taken.
    const Case cases[] = {
        {"+t-6-18-4-12-20", "2", 1, 7.2f},                                        // kind 2: 1.8 times, fast
        {"+t-6-18-6-12-20", "2", 1, 10.0f},                                       // capped at 10
        {"+t-6-18-4-12-20", "1", 1, 4.0f},    {"+t-6-18-8-12-20", "3", 1, 6.0f},  // at most 6
        {"+t-6-18", "3", 10, 2.1f},            // no header: 3 x 0.3 + 1 + 0.2
        {"+t-6-18-1.5-12-20", "0", 1, 1.32f},  // kind 0 is kind 1
    };
    for (const Case& c : cases) {
        TankWorld w;
        w.play(c.map, c.level, false);
        GameObject& o = w.put("Prefabs/enemy", c.kind, {5.0f, 20.0f, 0.0f});
        w.step(1);
        enemy& e = *o.get<enemy>();
        EXPECT_NEAR(e.speed, c.speed, 1e-5f) << c.map << " kind " << c.kind;
        EXPECT_EQ(o.name(), "enemy");
        EXPECT_EQ(e.nn, c.kind[0] == '0' ? 1 : c.kind[0] - '0');
    }
}

TEST(EnemyFiring, IntervalQuickensWithTheLevel) {
    struct Case {
        int level;
        float lo, hi;
    };
    // Both ends of the range fall by 0.99 between levels 1 and 100, which is 0.01 per level. At
    // level 140 that slope would give 0.4 to 0.6, so the floor of 0.6 leaves a single value, and
    // level 400 shows that it holds.
    for (const Case& c :
         {Case{1, 1.79f, 1.99f}, Case{100, 0.8f, 1.0f}, Case{140, 0.6f, 0.6f}, Case{400, 0.6f, 0.6f}}) {
        TankWorld w;
        w.play(test::kEmptyLevel, c.level, false);
        for (int i = 0; i < 5; ++i) {
            // Five samples per level, because the interval is known only as a range. Centres 4
            // units apart keep the 2-unit tanks from touching.
            GameObject& o = w.put("Prefabs/enemy", "1", {5.0f + 4.0f * static_cast<float>(i), 20.0f, 0.0f});
            w.step(1);
            const float t = o.get<enemy>()->time_to_shoot;
            EXPECT_GE(t, c.lo - 1e-5f) << "level " << c.level;
            EXPECT_LE(t, c.hi + 1e-5f) << "level " << c.level;
        }
    }
}

TEST_F(EnemyTest, TurningTable) {
    enter();
    enemy& e = add("1", {5.0f, 20.0f, 0.0f});
    // huong_int: 0 up, 1 left, 2 down, 3 right.
    const int table[4][3] = {
        {3, 2, 1},  // up: right, down, left
        {2, 1, 0},  // left: down, left, up
        {1, 0, 3},  // down: left, up, right
        {0, 3, 2},  // right: up, right, down
    };
    const int vx[4] = {0, -1, 0, 1};
    const int vy[4] = {1, 0, -1, 0};
    // Degrees counter-clockwise from up, hence 90 for left and -90 for right.
    const float rot[4] = {0.0f, 90.0f, 180.0f, -90.0f};
    for (int current = 0; current < 4; ++current) {
        for (int r = 1; r <= 3; ++r) {
            // Set again before each call, because getxy turns from the current heading and the
            // previous call has changed it.
            e.huong_int = current;
            e.getxy(r);
            const int want = table[current][r - 1];
            EXPECT_EQ(e.huong_int, want) << current << " r " << r;
            EXPECT_EQ(e.xx, vx[want]);
            EXPECT_EQ(e.yy, vy[want]);
            EXPECT_FLOAT_EQ(e.game_object().rotation(), rot[want]);
        }
    }
}

TEST(EnemyObstacle, PlacedBesideTheObstacleThenTurns) {
    struct Case {
        const char* path;
        const char* name;
        Vec3 at;
        float stop_y;
    };
    const Case cases[] = {
        {"Prefabs/brick", "brick", {5.5f, 8.5f, 1.0f}, 10.0f},  // 8.5 + 1 + 0.5
        {"Prefabs/brick_stone", "stone", {4.5f, 8.5f, 1.0f}, 10.0f},
        {"Prefabs/brick_river", "river", {5.0f, 8.0f, 1.0f}, 10.0f},  // 8 + 1 + 1
        {"Prefabs/brick", "brick-castle-1", {5.5f, 8.5f, 1.0f}, 10.0f},
    };
    for (const Case& c : cases) {
        TankWorld w;
        w.play(test::kEmptyLevel, 1, false);
        w.put(c.path, c.name, c.at);
        GameObject& o = w.put("Prefabs/enemy", "1", {5.0f, 13.0f, 0.0f});
        w.tank().list_enemy.emplace_back(&o);
        w.step(1);
        enemy& e = *o.get<enemy>();
        e.time_to_shoot = 1e6f;
        // Stops in the frame where the enemy turns, so the position read next is still the
        // stopping place. The 200 frames only bound the wait; the check on huong_int below tells a
        // turn from a timeout.
        for (int i = 0; i < 200 && e.huong_int == 2; ++i)
            w.step(1);
        // An exact value shows that the enemy is set beside the obstacle. Frame-sized moves alone
        // would rarely end on it.
        EXPECT_FLOAT_EQ(o.position().y, c.stop_y) << c.name;
        EXPECT_NE(e.huong_int, 2) << c.name << ": turned";
        EXPECT_FALSE(e.executing_coli);
    }
}

TEST_F(EnemyTest, TopEdgePutsItBackAndTurns) {
    enter();
    enemy& e = add("1", {5.0f, 24.9f, 0.0f});
    // Just past the 0.6 s arrival, so the enemy has driven down for only about 0.1 s and gets back
    // to the edge within the 30 frames allowed below.
    w.run(0.7f);
    e.time_to_change = 1e6f;
    e.time_to_shoot = 1e6f;
    e.getxy(2);  // from down: up
    ASSERT_EQ(e.huong_int, 0);
    for (int i = 0; i < 30 && e.huong_int == 0; ++i)
        w.step(1);
    // With its centre at 25, the 2-unit tank has its upper side at 26, the height of the field.
    EXPECT_FLOAT_EQ(e.game_object().position().y, 25.0f);
    EXPECT_NE(e.huong_int, 0) << "turned";
}

TEST_F(EnemyTest, FreezeHoldsEveryArrivedEnemy) {
    enter();
    enemy& e = add("1", {5.0f, 20.0f, 0.0f});
    w.run(1.0f);
    e.time_to_change = 1e6f;
    w.tank().a_khoa = true;
    // The freeze time counts up from zero. The first run ends at 5.0 s, inside the 10 s, and the
    // second at 10.2 s, just past them.
    w.tank().time_khoa = 0.0f;
    const Vec3 here = e.game_object().position();
    w.run(5.0f);
    EXPECT_EQ(e.game_object().position(), here);
    // The firing timer was not pinned in this test, so an empty list shows that the freeze stops
    // shooting as well as driving.
    EXPECT_TRUE(w.named("bullet_enemy").empty());
    w.run(5.2f);
    EXPECT_FALSE(w.tank().a_khoa) << "10 s of freeze";
    w.run(0.2f);
    EXPECT_NE(e.game_object().position(), here);
}

TEST_F(EnemyTest, FiresInItsDirectionUnderTheShellGroup) {
    enter();
    enemy& e = add("1", {5.0f, 20.0f, 0.0f});
    e.a_sung = true;
    w.run(0.8f);
    e.speed = 0.0f;
    // Makes the waiting time equal to the interval, so the shot falls in the very next frame. A
    // single step then catches the shell before it starts and renames itself.
    e.time_wait_shoot = e.time_to_shoot;
    w.step(1);
    std::vector<GameObject*> shells;
    // Found by its parent group, because a search for "bullet_enemy" would miss a shell that still
    // has its first name.
    for (GameObject* o : w.engine.objects())
        if (o->parent() && o->parent()->name() == "group_enemy_bullet" && !o->is_destroyed())
            shells.push_back(o);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_FLOAT_EQ(shells[0]->position().z, -1.0f);
    // Named "2_sung" when made; when it starts, the shell reads that as down and gun, then takes its own
    // name.
    EXPECT_EQ(shells[0]->name(), "2_sung");
    w.step(1);
    const bullet_enemy* shell = shells[0]->get<bullet_enemy>();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->a_sung);
    EXPECT_EQ(shell->y, -1.0f);
    EXPECT_EQ(shells[0]->name(), "bullet_enemy");
}

// Hits
// -------------------------------------------------------------------------------------------------------

TEST_F(EnemyTest, HitsNeededFollowTheKind) {
    for (const char* kind : {"1", "2", "3"}) {
        TankWorld t;
        t.play(test::kEmptyLevel, 1, false);
        GameObject& o = t.put("Prefabs/enemy", kind, {5.0f, 20.0f, 0.0f});
        t.tank().list_enemy.emplace_back(&o);
        t.step(1);
        enemy& e = *o.get<enemy>();
        // A red enemy loses only its red skin on the first hit, which would add one to the count.
        e.red_skin = false;
        t.run(1.2f);
        e.speed = 0.0f;
        int hits = 0;
        // The lookup comes before `o` is used again, so the loop ends without touching a destroyed
        // enemy. The limit of 10 stops it if hits have no effect.
        while (!t.named("enemy").empty() && hits < 10) {
            t.put("Prefabs/bullet", "bullet", o.position());
            t.step(2);
            ++hits;
        }
        EXPECT_EQ(hits, kind[0] - '0') << "kind " << kind;
        EXPECT_EQ(t.named("boom_sound").size(), 1u);
        EXPECT_TRUE(t.tank().list_enemy.empty());
    }
}

TEST_F(EnemyTest, RedEnemyDropsAPowerUpOnItsFirstHit) {
    enter();
    enemy& e = add("1", {5.0f, 20.0f, 0.0f});
    e.red_skin = true;
    ready(e);
    shoot(e);
    EXPECT_FALSE(e.red_skin);
    EXPECT_FALSE(e.game_object().is_destroyed());
    EXPECT_TRUE(w.tank().new_award);
    GameObject* first = w.tank().go_award.get();
    ASSERT_NE(first, nullptr);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first->name().rfind("award_", 0), 0u);
    const Vec3 p = first->position();
    EXPECT_GE(p.x, 1.0f);
    EXPECT_LE(p.x, 24.0f);
    EXPECT_FLOAT_EQ(p.z, -1.0f);
    EXPECT_EQ(first->sprite()->sheet, "tank_sprite_element");

    // Taken while the power-up still exists. The token can be asked later whether the object is
    // gone, whereas `first` may by then only be compared, not followed.
    const auto first_token = first->token();
    enemy& red = add("3", {15.0f, 20.0f, 0.0f});
    red.red_skin = true;
    ready(red);
    shoot(red);
    EXPECT_NE(w.tank().go_award.get(), first);
    EXPECT_TRUE(first_token.expired()) << "the new power-up replaces the old one";
    w.step(1);
    std::size_t awards = 0;
    for (GameObject* o : w.engine.objects())
        awards += !o->is_destroyed() && o->name().rfind("award_", 0) == 0;
    EXPECT_EQ(awards, 1u);

    // The earlier shell cost this enemy only its red skin. This one destroys it, leaving the kind
    // 3 enemy as the single one found.
    shoot(e);
    EXPECT_TRUE(w.named("enemy").size() == 1u) << "the first needed its second hit";
}

TEST_F(EnemyTest, ExtraLifeTwiceMakesAKindOneNeedThreeHits) {
    enter();
    enemy& e = add("1", {5.0f, 20.0f, 0.0f});
    e.red_skin = false;
    ready(e);
    for (int i = 0; i < 2; ++i) {
        // Started away from the enemy and moved onto it a frame later, so the award has taken its
        // final name before it is picked up.
        GameObject& a = w.put("Prefabs/award", "5", {20.0f, 5.0f, -1.0f});
        w.step(1);
        a.set_position(e.game_object().position());
        w.step(2);
        EXPECT_TRUE(w.named("award_mang").empty()) << "taken";
    }
    EXPECT_EQ(e.nn, 3);
    // Each pick-up added one hit, so 1 + 2 = 3: two shells leave the enemy standing and the third
    // removes it.
    shoot(e);
    shoot(e);
    EXPECT_EQ(w.named("enemy").size(), 1u);
    shoot(e);
    EXPECT_TRUE(w.named("enemy").empty());
}

TEST_F(EnemyTest, ShellsDoNothingDuringArrivalAndItsShield) {
    enter();
    enemy& e = add("1", {5.0f, 20.0f, 0.0f});
    // With a red skin, the last shell of the test would remove only the skin.
    e.red_skin = false;
    w.run(0.95f);  // about 1 s after it appeared
    e.speed = 0.0f;
    shoot(e);
    EXPECT_EQ(e.nn, 1);
    EXPECT_EQ(w.named("enemy").size(), 1u);
    // Now about 1.2 s after the enemy appeared, past the 1.1 s of arrival and shield, so the same
    // kind of shell counts.
    w.run(0.2f);
    shoot(e);
    EXPECT_TRUE(w.named("enemy").empty());
}

TEST_F(EnemyTest, PowerUpsAnEnemyTakes) {
    struct Case {
        const char* index;
        std::function<void(TankWorld&, enemy&)> check;
    };
    const Case cases[] = {
        {"6", [](TankWorld&, enemy& e) { EXPECT_TRUE(e.a_sung); }},
        {"2",
         [](TankWorld& t, enemy&) {
             EXPECT_EQ(t.builder().list_brick_castle[0]->name(), "disable-brick-castle");
             EXPECT_FALSE(t.builder().list_brick_castle[0]->active_self());
         }},
        {"7",
         [](TankWorld&, enemy& e) {
             EXPECT_TRUE(e.a_thuyen);
             ASSERT_TRUE(e.go_thuyen);
             EXPECT_EQ(e.go_thuyen->name(), "enemy_thuyen");
             EXPECT_TRUE(e.go_thuyen->active_self());
             EXPECT_EQ(e.go_thuyen->parent(), &e.game_object());
         }},
        {"0",
         [](TankWorld& t, enemy& e) {
             // When an enemy takes this one, the player's limit must not become 10.
             EXPECT_FALSE(t.tank().max_time_bat_tu == 10.0f);
             EXPECT_FALSE(e.a_sung);
         }},
    };
    for (const Case& c : cases) {
        TankWorld t;
        t.play(test::kEmptyLevel, 1, false);
        GameObject& o = t.put("Prefabs/enemy", "1", {5.0f, 20.0f, 0.0f});
        t.tank().list_enemy.emplace_back(&o);
        t.run(1.2f);
        enemy& e = *o.get<enemy>();
        e.speed = 0.0f;
        GameObject& a = t.put("Prefabs/award", c.index, {20.0f, 5.0f, -1.0f});
        t.step(1);
        // Copied after the award has taken its own name and before the pick-up removes the object.
        const std::string name = a.name();
        a.set_position(o.position());
        t.step(3);
        EXPECT_TRUE(t.named(name).empty()) << name << " is removed";
        c.check(t, e);
    }
}

}  // namespace
}  // namespace kb::tank
