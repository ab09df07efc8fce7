/*
 * Fires player and enemy shells at bricks, terrain, tanks and each other, and checks what happens
 * to the target, the shell, the explosion and the count of player shells. The damage tables go
 * through ShellRange, which builds a new world per case, fires one shell and compares the outcome
 * with the row. The fixture tests cover sequences of hits in one world, and the last tests read
 * speed and direction straight from the shell components. Distances and run times are matched to
 * shell speeds, so changing a speed means checking the waits too.
 */
#include "tank/bullet.h"

#include <gtest/gtest.h>

#include "tank/bullet_enemy.h"
#include "tank/enemy.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

/// What became of the touched object and of the shell.
enum class Target { kept, renamed, hidden, destroyed };

// One row of a damage table: the target prefab and its name, the shooter's abilities, and the
// expected result.
struct DamageCase {
    const char* path;
    const char* name;
    bool gun;  // player's gun, or the enemy shell is a gun shell
    bool shoot_grass;
    Target target;
    const char* new_name;  // for renamed / hidden
    bool shell_removed;
    bool explosion;
};

/// Fires one shell of the given kind at a target 4 units ahead and reports what happened.
class ShellRange {
  public:
    // Sets up the world and the target but fires nothing, so one of the fire methods must be
    // called once before check.
    explicit ShellRange(const DamageCase& c) : c_(c) {
        w.play(test::kEmptyLevel, 1, false);
        w.tank().max_time_bat_tu = 1e6f;
        w.tank().a_sung = c.gun;
        w.tank().shoot_grass = c.shoot_grass;
        // Whole pieces are centred on (5, 11). A brick quarter goes to (5.5, 10.5), the lower
        // right quarter of the same 2 by 2 block, so a shell flying along x = 5 meets either.
        const bool whole =
            std::string(c.path) == "Prefabs/brick_river" || std::string(c.path) == "Prefabs/brick_snow" ||
            std::string(c.path) == "Prefabs/brick_eagle" || std::string(c.path) == "Prefabs/enemy";
        target_ = &w.put(c.path, c.name, whole ? Vec3{5.0f, 11.0f, 1.0f} : Vec3{5.5f, 10.5f, 1.0f});
        w.step(1);
        // After the first step, so these values replace what the enemy set for itself on starting.
        // It then stands still in the line of fire and shoots no shell that could be mistaken for
        // the one under test.
        if (std::string(c.path) == "Prefabs/enemy") {
            target_->set_name("enemy");
            if (auto* e = target_->get<enemy>()) {
                e->speed = 0.0f;
                e->time_to_shoot = 1e6f;
            }
        }
    }
    // The facing is set before the shell is made because the shell takes its direction from it.
    void fire_player_shell() {
        w.aim('U');
        w.put("Prefabs/bullet", "bullet", {5.0f, 6.0f, 0.0f});
        finish();
    }
    // The name carries the direction and the gun: "2" flies down from y = 16 towards the target,
    // and the suffix "_sung" makes it a gun shell.
    void fire_enemy_shell() {
        w.put("Prefabs/bullet_enemy", c_.gun ? "2_sung" : "2", {5.0f, 16.0f, 0.0f});
        finish();
    }
    void check(const char* shooter) {
        const std::string label = std::string(shooter) + " on " + c_.name + (c_.gun ? " with gun" : "");
        // A hidden target still exists under its new name but is inactive; a destroyed one may no
        // longer be read, so only the recorded flag is used.
        switch (c_.target) {
            case Target::kept:
                EXPECT_FALSE(gone_) << label;
                EXPECT_EQ(target_->name(), c_.name) << label;
                break;
            case Target::renamed:
                EXPECT_EQ(target_->name(), c_.new_name) << label;
                EXPECT_TRUE(target_->active_self()) << label;
                break;
            case Target::hidden:
                EXPECT_EQ(target_->name(), c_.new_name) << label;
                EXPECT_FALSE(target_->active_self()) << label;
                break;
            case Target::destroyed:
                EXPECT_TRUE(gone_) << label;
                break;
        }
        EXPECT_EQ(shell_removed_, c_.shell_removed) << label;
        // Counts only the silent kind of explosion, and expects exactly one or none.
        EXPECT_EQ(w.named("boom_no_sound").size(), c_.explosion ? 1u : 0u) << label;
        if (std::string(shooter) == "player shell") {
            // The counter holds player shells in flight: a shell that passed over its target is
            // still flying after 0.45 s and counts as 1. Enemy shells are not part of it.
            EXPECT_EQ(w.tank().total_bullet, shell_removed_ ? 0 : 1) << label;
        }
    }
    TankWorld w;

  private:
    void finish() {
        // Taken before the run, because the target may be gone afterwards.
        const auto token = target_->token();
        // 4 units at 18 (player) or 12 (enemy) units per second, and a little more.
        w.run(0.45f);
        gone_ = token.expired();
        // Both names are checked, so one test serves either shooter; it relies on no other shell
        // being in the world.
        shell_removed_ = w.named("bullet").empty() && w.named("bullet_enemy").empty();
    }
    DamageCase c_;
    GameObject* target_;
    bool gone_ = false;
    bool shell_removed_ = false;
};

// Ordinary bricks go in one hit, whereas a castle quarter is first renamed and then hidden. Stone
// needs the gun. Grass never stops the shell, even when shoot_grass lets the shell destroy it.
TEST(ShellDamage, PlayerShell) {
    const DamageCase cases[] = {
        {"Prefabs/brick", "brick", false, false, Target::destroyed, "", true, true},
        {"Prefabs/brick", "brick-1", false, false, Target::destroyed, "", true, true},
        {"Prefabs/brick", "brick-castle", false, false, Target::renamed, "brick-castle-1", true, false},
        {"Prefabs/brick", "brick-castle-1", false, false, Target::hidden, "disable-brick-castle", true,
         false},
        {"Prefabs/brick_stone", "stone", false, false, Target::kept, "", true, false},
        {"Prefabs/brick_stone", "stone", true, false, Target::destroyed, "", true, true},
        {"Prefabs/brick_grass", "grass", false, false, Target::kept, "", false, false},
        {"Prefabs/brick_grass", "grass", false, true, Target::destroyed, "", false, true},
        {"Prefabs/brick_snow", "snow", false, false, Target::kept, "", false, false},
        {"Prefabs/brick_river", "river", false, false, Target::kept, "", false, false},
        {"Prefabs/enemy", "enemy", false, false, Target::kept, "", true, false},
    };
    for (const DamageCase& c : cases) {
        ShellRange range(c);
        range.fire_player_shell();
        range.check("player shell");
    }
}

// Unlike the player's, a plain enemy shell only turns "brick" into "brick-1", and no row expects
// an explosion. The gun destroys a fresh brick at once but gains nothing against the castle, and
// shells pass over other enemies.
TEST(ShellDamage, EnemyShell) {
    const DamageCase cases[] = {
        {"Prefabs/brick", "brick", false, false, Target::renamed, "brick-1", true, false},
        {"Prefabs/brick", "brick", true, false, Target::destroyed, "", true, false},
        {"Prefabs/brick", "brick-1", false, false, Target::destroyed, "", true, false},
        {"Prefabs/brick", "brick-castle", false, false, Target::renamed, "brick-castle-1", true, false},
        {"Prefabs/brick", "brick-castle", true, false, Target::renamed, "brick-castle-1", true, false},
        {"Prefabs/brick", "brick-castle-1", false, false, Target::hidden, "disable-brick-castle", true,
         false},
        {"Prefabs/brick_stone", "stone", false, false, Target::kept, "", true, false},
        {"Prefabs/brick_stone", "stone", true, false, Target::destroyed, "", true, false},
        {"Prefabs/brick_grass", "grass", false, false, Target::kept, "", false, false},
        {"Prefabs/brick_river", "river", false, false, Target::kept, "", false, false},
        {"Prefabs/enemy", "enemy", false, false, Target::kept, "", false, false},
    };
    for (const DamageCase& c : cases) {
        ShellRange range(c);
        range.fire_enemy_shell();
        range.check("enemy shell");
    }
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w.play(test::kEmptyLevel, 1, false);
        w.tank().max_time_bat_tu = 1e6f;
        w.aim('U');
    }
    // 0.6 s at 18 units per second is 10.8 units, enough to reach the targets in these tests.
    void fire(Vec2 at) {
        w.put("Prefabs/bullet", "bullet", {at.x, at.y, 0.0f});
        w.run(0.6f);
    }
    TankWorld w;
};

// The shell flies along x = 5, the seam between the quarters at 4.5 and 5.5, so it touches both in
// the same row. It must still stop there and leave the row at 11.5 for the next shell.
TEST_F(ShellTest, OneShellBreaksTwoNeighbouringQuartersAndTheNextTheTwoBehind) {
    for (Vec2 p : {Vec2{4.5f, 10.5f}, Vec2{5.5f, 10.5f}, Vec2{4.5f, 11.5f}, Vec2{5.5f, 11.5f}})
        w.put("Prefabs/brick", "brick", {p.x, p.y, 1.0f});
    fire({5.0f, 6.0f});
    EXPECT_EQ(w.at("brick", {4.5f, 10.5f}), nullptr);
    EXPECT_EQ(w.at("brick", {5.5f, 10.5f}), nullptr);
    EXPECT_NE(w.at("brick", {4.5f, 11.5f}), nullptr);
    EXPECT_NE(w.at("brick", {5.5f, 11.5f}), nullptr);
    // Two quarters were hit by one shell; counting its removal per hit would give -1.
    EXPECT_EQ(w.tank().total_bullet, 0) << "counted as removed once";
    fire({5.0f, 6.0f});
    EXPECT_TRUE(w.named("brick").empty());
}

TEST_F(ShellTest, EnemyShellNeedsTwoHitsOnABrickQuarter) {
    w.put("Prefabs/brick", "brick", {5.5f, 10.5f, 1.0f});
    w.put("Prefabs/bullet_enemy", "2", {5.0f, 16.0f, 0.0f});
    // At 12 units per second the shell could cover 8.4 units, from y = 16 to well past the quarter
    // at 10.5.
    w.run(0.7f);
    ASSERT_EQ(w.named("brick-1").size(), 1u);
    w.put("Prefabs/bullet_enemy", "2", {5.0f, 16.0f, 0.0f});
    w.run(0.7f);
    EXPECT_TRUE(w.named("brick-1").empty());
    EXPECT_TRUE(w.named("brick").empty());
}

TEST_F(ShellTest, CastleUnderThePlayersShovelStopsShellsUnlessTheShooterHasTheGun) {
    w.tank().a_xeng = true;
    // The shovel flag takes effect during a step, which turns the castle quarters to "stone".
    w.step(1);
    GameObject* quarter = w.builder().list_brick_castle[5].get();  // (12.5, 2.5)
    ASSERT_EQ(quarter->name(), "stone");
    w.put("Prefabs/bullet_enemy", "2", {12.5f, 8.0f, 0.0f});
    w.run(0.8f);
    w.aim('D');
    fire({12.5f, 6.0f});
    // Comparing the stored pointer shows that it is still the same object, neither destroyed nor
    // replaced.
    EXPECT_EQ(w.builder().list_brick_castle[5].get(), quarter) << "stone stops every shell unbroken";
    w.put("Prefabs/bullet_enemy", "2_sung", {12.5f, 8.0f, 0.0f});
    w.run(0.8f);
    EXPECT_EQ(w.builder().list_brick_castle[5].get(), nullptr) << "a gun shell breaks it";
}

// Enemy shells take the first quarter and player shells the second, two hits for each. The hidden
// quarters stay alive, so their names can still be read.
TEST_F(ShellTest, TwoShellsOfEitherKindRemoveACastleQuarter) {
    GameObject* top = w.builder().list_brick_castle[5].get();
    for (int i = 0; i < 2; ++i) {
        w.put("Prefabs/bullet_enemy", "2", {12.5f, 8.0f, 0.0f});
        w.run(0.8f);
    }
    EXPECT_EQ(top->name(), "disable-brick-castle");
    EXPECT_FALSE(top->active_self());
    GameObject* side = w.builder().list_brick_castle[4].get();  // (11.5, 2.5)
    w.aim('D');
    for (int i = 0; i < 2; ++i) {
        w.put("Prefabs/bullet", "bullet", {11.5f, 8.0f, 0.0f});
        w.run(0.6f);
    }
    EXPECT_EQ(side->name(), "disable-brick-castle");
    EXPECT_FALSE(side->active_self());
}

// The shells start 8 units apart and close at 18 + 12 = 30 units per second, so they meet within
// about 0.27 s, near y = 10.8. By 0.4 s the player's shell has reached about 13.2, and a position
// above 10 shows it was not stopped.
TEST_F(ShellTest, PlayerShellDestroysAnEnemyShellAndFliesOn) {
    w.put("Prefabs/bullet_enemy", "2", {5.0f, 14.0f, 0.0f});
    w.put("Prefabs/bullet", "bullet", {5.0f, 6.0f, 0.0f});
    w.run(0.4f);
    EXPECT_TRUE(w.named("bullet_enemy").empty());
    EXPECT_EQ(w.named("boom_no_sound").size(), 1u);
    ASSERT_EQ(w.named("bullet").size(), 1u);
    EXPECT_GT(w.named("bullet").front()->position().y, 10.0f);
}

TEST_F(ShellTest, LeavingTheFieldRemovesTheShellAndCountsItOnce) {
    w.put("Prefabs/bullet", "bullet", {5.0f, 20.0f, 0.0f});
    // The shell is counted during its first step; leaving the field must bring the counter back to
    // 0 and not below.
    w.step(1);
    EXPECT_EQ(w.tank().total_bullet, 1);
    w.run(0.5f);
    EXPECT_TRUE(w.named("bullet").empty());
    EXPECT_EQ(w.tank().total_bullet, 0);
}

TEST(ShellSpeed, FromTheHeaderOrTheDefaults) {
    struct Case {
        const char* map;
        float player_shell, enemy_shell;
    };
    // The player's speed is the number after the 6 and the enemy's the one two places later. In
    // the second header 1.5 and 4 are not taken and the defaults 12 and 8 apply, while 2 and 5 in
    // the third are used as given. A bare "+t" also yields the defaults.
    for (const Case& c : {Case{"+t-6-18-4-12-20", 18.0f, 12.0f}, Case{"+t-6-1.5-4-4-20", 12.0f, 8.0f},
                          Case{"+t-6-2-4-5-20", 2.0f, 5.0f}, Case{"+t", 12.0f, 8.0f}}) {
        TankWorld w;
        w.play(c.map, 1, false);
        GameObject& a = w.put("Prefabs/bullet", "bullet", {5.0f, 6.0f, 0.0f});
        GameObject& b = w.put("Prefabs/bullet_enemy", "3", {20.0f, 6.0f, 0.0f});
        // Speed and direction are read after one step, once the shells have started.
        w.step(1);
        EXPECT_FLOAT_EQ(a.get<bullet>()->speed, c.player_shell) << c.map;
        EXPECT_FLOAT_EQ(b.get<bullet_enemy>()->speed, c.enemy_shell) << c.map;
        EXPECT_EQ(b.get<bullet_enemy>()->x, 1.0f) << "\"3\" flies right";
        EXPECT_FLOAT_EQ(b.rotation(), -90.0f);
    }
}

TEST(ShellDirection, PlayerShellTakesTheFacing) {
    struct Case {
        const char* facing;
        float x, y, rotation;
    };
    // Rotation is in degrees counter-clockwise from up, so left is 90 and right is -90.
    for (const Case& c :
         {Case{"U", 0, 1, 0}, Case{"D", 0, -1, 180}, Case{"L", -1, 0, 90}, Case{"R", 1, 0, -90}}) {
        TankWorld w;
        w.play(test::kEmptyLevel, 1, false);
        // Set directly on the tank before the shell is made, so the test depends on the stored
        // facing alone and not on steering.
        w.tank().bullet_direction = c.facing;
        GameObject& s = w.put("Prefabs/bullet", "bullet", {13.0f, 13.0f, 0.0f});
        w.step(1);
        EXPECT_EQ(s.get<bullet>()->x, c.x) << c.facing;
        EXPECT_EQ(s.get<bullet>()->y, c.y) << c.facing;
        EXPECT_FLOAT_EQ(s.rotation(), c.rotation) << c.facing;
    }
}

}  // namespace
}  // namespace kb::tank
