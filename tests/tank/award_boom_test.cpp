/*
 * Checks power-ups, explosions and the timed remover by placing prefabs in an empty level,
 * stepping frames and reading names, sprites, sounds and lifetimes. Objects get their final state
 * while the world runs, so the tests step before they look. Where an object may vanish during a
 * test, its token is taken first and asked whether the object still exists.
 */
#include <gtest/gtest.h>

#include "tank/award.h"
#include "tank/boom.h"
#include "tank/boom_xung_quanh.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

class EffectsTest : public ::testing::Test {
  protected:
    void SetUp() override { w.play(test::kEmptyLevel, 1, false); }
    TankWorld w;
};

// The name an award is created with picks its kind: "3" becomes "award_sao". Numbers outside 0 to
// 7 leave the bare prefix "award_", while the non-number "x" ends up like "0".
TEST_F(EffectsTest, PowerUpNamesComeFromTheKindList) {
    struct Case {
        const char* created;
        const char* named;
    };
    const Case cases[] = {
        {"0", "award_battu"}, {"1", "award_khoa"}, {"2", "award_xeng"},  {"3", "award_sao"},
        {"4", "award_min"},   {"5", "award_mang"}, {"6", "award_sung"},  {"7", "award_thuyen"},
        {"8", "award_"},      {"9", "award_"},     {"x", "award_battu"}, {"12", "award_"},
        {"-1", "award_"},
    };
    std::vector<GameObject*> made;
    for (const Case& c : cases)
        made.push_back(&w.put("Prefabs/award", c.created, {20.0f, 20.0f, -1.0f}));
    w.step(1);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->name(), cases[i].named) << cases[i].created;
}

TEST_F(EffectsTest, PowerUpBlinksHiddenForATenthInEverySixTenthsAfterItsFirstSecond) {
    GameObject& a = w.put("Prefabs/award", "3", {20.0f, 20.0f, -1.0f});
    // Sample the alpha every frame for 2.5 s after it starts.
    std::vector<float> alpha;
    // 150 frames at 60 per second make the 2.5 s; the sample for 0.3 s is about number 18.
    for (int f = 0; f < 150; ++f) {
        w.step(1);
        alpha.push_back(a.sprite()->color.a);
    }
    auto at = [&](float seconds) { return alpha[static_cast<std::size_t>(seconds * 60.0f)]; };
    EXPECT_EQ(at(0.3f), 1.0f);
    EXPECT_EQ(at(0.9f), 1.0f);
    EXPECT_EQ(at(1.05f), 0.0f);
    EXPECT_EQ(at(1.2f), 1.0f);
    EXPECT_EQ(at(1.65f), 0.0f);
    EXPECT_EQ(at(1.8f), 1.0f);
    int hidden = 0;
    for (float v : alpha)
        hidden += v == 0.0f;
    // Blinks start near 1.0, 1.6 and 2.2 s, so the bounds work out to 15 and 22 hidden frames,
    // leaving room for rounding at the blink edges.
    EXPECT_GE(hidden, 3 * 6 - 3);  // about 0.1 s (six frames) in each of three blinks
    EXPECT_LE(hidden, 3 * 7 + 1);
}

TEST_F(EffectsTest, EnemyDrivingOverTheShieldPowerUpRemovesItWithoutEffect) {
    GameObject& foe = w.put("Prefabs/enemy", "1", {20.0f, 10.0f, 0.0f});
    w.tank().list_enemy.emplace_back(&foe);
    GameObject& a = w.put("Prefabs/award", "0", {5.0f, 5.0f, -1.0f});
    w.step(1);
    const float shield = w.tank().max_time_bat_tu;
    // Moved onto the enemy only after the shield time has been read, so the comparison covers just
    // the pick-up.
    a.set_position(foe.position());
    w.step(2);
    EXPECT_TRUE(w.named("award_battu").empty());
    EXPECT_EQ(w.tank().max_time_bat_tu, shield);
}

TEST_F(EffectsTest, PowerUpStaysUntilTaken) {
    w.put("Prefabs/award", "6", {20.0f, 20.0f, -1.0f});
    w.run(30.0f);
    EXPECT_EQ(w.named("award_sung").size(), 1u);
}

TEST_F(EffectsTest, ExplosionFramesAndLifetime) {
    // Drops sounds queued while the level started, so the check at the end sees only those of the
    // explosion.
    w.engine.audio().take_requests();
    GameObject& b = w.put("Prefabs/boom", "boom_no_sound", {5.0f, 5.0f, 0.0f});
    const int first = b.sprite()->index;
    const auto token = b.token();
    w.step(1);
    EXPECT_EQ(b.local_scale.x, 1.0f) << "full size";
    std::vector<int> shown{b.sprite()->index};
    int frames = 1;
    // The token is asked before the object is touched, since the explosion removes itself during a
    // step. The cap of 120 frames ends the loop if it never does.
    while (!token.expired() && frames < 120) {
        w.step(1);
        ++frames;
        if (!token.expired() && (shown.empty() || shown.back() != b.sprite()->index))
            shown.push_back(b.sprite()->index);
    }
    // Only changes of sprite are recorded, so the list gives the order of the pictures and not how
    // long they stay. The lifetime may be 0.65 to 0.85 s, or 39 to 51 frames.
    EXPECT_EQ(shown, (std::vector<int>{first, 21, 22, 23, 24}));
    EXPECT_NEAR(frames / 60.0f, 0.75f, 0.1f);
    EXPECT_TRUE(w.engine.audio().take_requests().empty()) << "silent";
}

TEST_F(EffectsTest, LoudExplosionIsSmallerAndPlaysItsSoundOnce) {
    w.engine.audio().take_requests();
    GameObject& b = w.put("Prefabs/boom", "boom_sound", {5.0f, 5.0f, 0.0f});
    // Long enough for the sound to be requested, yet well inside the 0.75 s lifetime, so the
    // object can still be read.
    w.run(0.3f);
    EXPECT_EQ(b.local_scale, (Vec3{0.8f, 0.8f, 1.0f}));
    auto sounds = w.engine.audio().take_requests();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "Sounds/boom");
}

TEST_F(EffectsTest, TimedRemoverTakesItsObjectAfterHalfASecond) {
    GameObject& o = w.engine.create_object("spark");
    o.add<boom_xung_quanh>();
    const auto token = o.token();
    // The two runs bracket the half second: still there at 0.45 s, gone by 0.55 s.
    w.run(0.45f);
    EXPECT_FALSE(token.expired());
    w.run(0.1f);
    EXPECT_TRUE(token.expired());
}

}  // namespace
}  // namespace kb::tank
