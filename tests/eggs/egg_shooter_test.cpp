// Shooting in the endless game: snapping, matching, detached eggs, flight and bounces, and the firing
// rules, by touch and by keys. The map game's own differences are in bando_play_controller_test and
// shooting_bando_bot_test.

#include "eggs/egg_shooter.h"

#include <cmath>

#include "egg_test_support.h"
#include "eggs/ball_fall_destroy.h"

namespace kb::eggs::test {
namespace {

// The test framework builds a new fixture for each test, so each starts from a freshly opened
// endless game with its own world.
class ShooterTest : public ::testing::Test {
  protected:
    void SetUp() override { w.open("GamePlay"); }
    // Looked up on each call, so it follows the current controller after a test opens the scene
    // again.
    GamePlayController& controller() { return *GamePlayController::instances.get(); }
    EggWorld w;
};

/// Grid coordinates (x, v) of a cell.
Vec2 at(Cell c) {
    // Rows are two units apart in v: row 0 is at 6 and row 12, the top one, at 30. Cell (12, 8)
    // therefore becomes (8, 30).
    return {static_cast<float>(c.c), static_cast<float>(2 * c.r + 6)};
}
/// Grid coordinates of a world point.
Vec2 g(float x, float world_y) {
    // x is the same in both systems; only the height is converted.
    return {x, static_cast<float>(grid::v_of_world_y(world_y))};
}

// One direct call of find_new_pos: the eggs already in place, the shot's last two positions, the
// egg it touched and the cell it must take.
struct SnapCase {
    const char* what;
    std::vector<Cell> occupied;
    Vec2 P;  // contact point, grid coordinates
    Vec2 Q;  // previous position
    Cell C;  // reference egg
    Cell expected;
};

TEST_F(ShooterTest, SnapsNextToTheReferenceEgg) {
    // Neighbours in a row are two columns apart, and the rows above and below are shifted by one.
    // An egg at (12, 8) thus touches (12, 6) and (12, 10) beside it and (11, 7) and (11, 9) below.
    // A contact at x = 8.3 is right of 8 and takes column 9; 7.7 takes column 7.
    const SnapCase cases[] = {
        {"from below, right of centre", {{12, 8}}, g(8.3f, 26.0f), g(8.2f, 25.3f), {12, 8}, {11, 9}},
        {"from below, left of centre", {{12, 8}}, g(7.7f, 26.0f), g(7.8f, 25.3f), {12, 8}, {11, 7}},
        {"from the left side, same row", {{12, 8}}, g(6.4f, 27.6f), g(5.7f, 27.4f), {12, 8}, {12, 6}},
        {"from the right side, same row", {{12, 8}}, g(9.6f, 27.6f), g(10.3f, 27.4f), {12, 8}, {12, 10}},
        {"two rows below keeps the parity",
         {{12, 8}, {11, 7}, {11, 9}},
         g(8.2f, 24.3f),
         g(8.2f, 23.6f),
         {11, 9},
         {10, 8}},
        {"occupied cell, moving right: one row down, one column back",
         {{12, 8}, {11, 9}},
         g(9.2f, 26.1f),
         g(8.6f, 25.7f),
         {12, 8},
         {10, 8}},
        {"occupied cell, moving left: one row down, one column back",
         {{12, 8}, {11, 7}},
         g(7.2f, 26.1f),
         g(7.8f, 25.7f),
         {12, 8},
         {10, 8}},
        {"left edge: column -1 becomes 1", {{12, 0}}, g(-0.4f, 26.1f), g(0.2f, 25.5f), {12, 0}, {11, 1}},
        {"right edge: column 15 becomes 13",
         {{12, 14}},
         g(15.2f, 26.1f),
         g(14.6f, 25.5f),
         {12, 14},
         {11, 13}},
        {"above the top row: nearest free top-row cell",
         {{12, 8}},
         g(8.4f, 28.9f),
         g(8.2f, 28.2f),
         {12, 8},
         {12, 10}},
        {"step back lands off the grid: nearest free cell",
         {{0, 0}, {1, 1}},
         g(1.2f, 7.9f),
         g(0.6f, 7.5f),
         {1, 1},
         {0, 2}},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One colour will do, because find_new_pos is called without firing and nothing is
        // matched.
        std::vector<std::pair<Cell, int>> eggs;
        for (Cell o : c.occupied)
            eggs.push_back({o, 1});
        w.layout(eggs);
        Vec2 cell = w.shooter().find_new_pos(c.P, c.Q, at(c.C));
        // Exact comparison is fine here: cells are whole numbers, which floats hold exactly.
        EXPECT_EQ(cell, at(c.expected)) << "got (" << cell.x << ", " << cell.y << ")";
    }
}

TEST_F(ShooterTest, SnappedCellOutsideTheGridNeverLeavesTheGrid) {
    // Shots at the bar over an empty top row, from every angle, always settle in a free cell of the grid.
    for (float x = 0.5f; x < 14.0f; x += 1.3f) {
        // Replaces the previous layout, so each of the eleven aims, from 0.5 to 13.5, meets a
        // single egg. Its colour differs from the shot's, so nothing can pop.
        w.layout({{{12, 0}, 3}});
        w.load_colour(5);
        ASSERT_TRUE(w.shoot({x, 20.0f}));
        Vec2 cell = w.shooter().tempos_new;
        EXPECT_GE(cell.x, 0.0f);
        EXPECT_LE(cell.x, 14.0f);
        // 6 and 30 are the v values of rows 0 and 12, the lowest and highest rows.
        EXPECT_GE(cell.y, 6.0f);
        EXPECT_LE(cell.y, 30.0f);
        // The old egg plus the shot. One would mean that the shot was lost or had landed on the
        // occupied cell.
        EXPECT_EQ(w.shown_count(), 2) << "aim x " << x;
    }
}

TEST_F(ShooterTest, StraightShotLandsUnderTheEggItHits) {
    w.layout({{{12, 8}, 2}});
    w.load_colour(6);
    // The line from (7, 5) through (8.3, 20) has drifted to about x = 8.8 at height 26, right of
    // the egg's centre, hence column 9.
    ASSERT_TRUE(w.shoot({8.3f, 20.0f}));
    EXPECT_TRUE(w.shown({11, 9}));
    EXPECT_EQ(w.name({11, 9}), "6");
    EXPECT_EQ(w.tile({11, 9}).sprite()->index, 6);
    // After landing, the launcher's object is back at its starting point, ready for the next shot,
    // and the landed egg is a tile of the grid.
    EXPECT_EQ(w.shooter().game_object().position().xy(), (Vec2{7.0f, 5.0f}));
    EXPECT_TRUE(w.shooter().ball_down_status);
    EXPECT_FALSE(w.shooter().colider_status);
}

struct MatchCase {
    const char* what;
    int right_colour;  // colour of the egg at (12, 8); the one at (12, 6) has the shot's colour 3
    int popped;
    int eggs_left;
};

TEST_F(ShooterTest, PairStaysTriplePops) {
    // The shot makes a group of two or three with its neighbours. The colour 7 egg at (12, 0)
    // touches neither, so it remains in both cases: 3 + 1 = 4 eggs after the pair, 1 after the
    // triple.
    const MatchCase cases[] = {
        {"pair of the shot's colour stays", 5, 0, 4},
        {"triple pops", 3, 3, 1},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened again for each case, so that neither score nor eggs carry over from the one
        // before.
        w.open("GamePlay");
        w.layout({{{12, 6}, 3}, {{12, 8}, c.right_colour}, {{12, 0}, 7}});
        w.load_colour(3);
        controller().score = 0;
        // Straight up from the launcher at x = 7, between the two eggs, into (11, 7), where it
        // touches both.
        ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
        EXPECT_EQ(w.shown_count(), c.eggs_left);
        EXPECT_EQ(controller().score, c.popped);
        if (c.popped == 0) {
            EXPECT_TRUE(w.shown({11, 7}));
            EXPECT_EQ(w.name({11, 7}), "3");
            EXPECT_EQ(w.name({12, 6}), "3") << "members get their colour back";
        } else {
            EXPECT_EQ(w.shooter().score_ball_line, 3);
            w.step();
            int booms = 0;
            // Destroyed objects can still be in the engine's list, so they are left out of the
            // count.
            for (GameObject* o : w.engine.objects())
                booms += o->name() == "ball_boom" && !o->is_destroyed();
            EXPECT_EQ(booms, 3);
            // At 60 frames a second this is half a second, comfortably past the effect's life.
            w.step(30);  // pop effects are gone after 0.36 s
            booms = 0;
            for (GameObject* o : w.engine.objects())
                booms += o->name() == "ball_boom" && !o->is_destroyed();
            EXPECT_EQ(booms, 0);
        }
    }
}

TEST_F(ShooterTest, PoppingTheOnlyLinkDropsTheCluster) {
    // The shot at (11, 7) pops together with (12, 6) and (12, 8). That cuts off (11, 5), (10, 4),
    // which hangs on by way of (11, 5), and (11, 9). The egg at (12, 0) is in the top row and
    // needs no neighbour to hold it.
    w.layout({{{12, 0}, 5},  // an unrelated egg that stays
              {{12, 6}, 3},
              {{12, 8}, 3},  // the link
              {{11, 5}, 4},
              {{10, 4}, 6},    // hanging from (12, 6)
              {{11, 9}, 4}});  // hanging from (12, 8)
    w.load_colour(3);
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    EXPECT_EQ(w.shown_count(), 1);
    EXPECT_TRUE(w.shown({12, 0}));
    EXPECT_EQ(w.shooter().score_ball_fall, 3);
    // One point for each popped egg and one for each dropped egg.
    EXPECT_EQ(controller().score, 3 + 3);
    w.step();
    std::multiset<std::string> falling;
    for (GameObject* o : w.engine.objects()) {
        if (o->get<ball_fall_destroy>() != nullptr && !o->is_destroyed())
            falling.insert(o->name());
    }
    // Falling eggs are named after their colour with "fall" added. A multiset is needed because
    // two of them share colour 4.
    EXPECT_EQ(falling, (std::multiset<std::string>{"4fall", "4fall", "6fall"}));
    w.step(60 * 4);
    for (GameObject* o : w.engine.objects())
        EXPECT_EQ(o->get<ball_fall_destroy>(), nullptr) << "still falling";
}

TEST_F(ShooterTest, NextEggTakesTheDisplayedColour) {
    w.layout({{{12, 0}, 5}});
    GameObject& next = *w.shooter().pre_shooting_ball.get();
    // Given a colour other than the loaded 1, so that the launcher's 4 can only have come from the
    // displayed egg.
    grid::paint(next, 4, "eggs_resource");
    w.load_colour(1);
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    EXPECT_EQ(w.shooter().game_object().name(), "4");
    EXPECT_EQ(w.shooter().game_object().sprite()->index, 4);
}

TEST_F(ShooterTest, LowShotBouncesOffBothWallsAtConstantSpeed) {
    w.layout({{{12, 0}, 5}});
    // Nearly flat: 0.3 up over 7.5 across from the launcher at (7, 5). The shot has to cross the
    // field many times before it reaches the top.
    w.release_at({14.5f, 5.3f});
    ASSERT_TRUE(w.shooter()._move);
    Vec2 last = w.shooter().game_object().position().xy();
    int turns = 0;
    // The aim is to the right, so the first frame must not count as a turn.
    float last_dx = 1.0f;
    int frames = 0;
    while (w.shooter()._move && frames < 3000) {
        w.step();
        ++frames;
        // On landing the object returns to the launcher, and that jump would spoil the distance
        // check.
        if (!w.shooter()._move)
            break;
        Vec2 now = w.shooter().game_object().position().xy();
        Vec2 d = now - last;
        // 45 units a second is 0.75 a frame. It holds on the frames with a bounce too, so a wall
        // turns the shot without shortening its step.
        EXPECT_NEAR(d.length(), 45.0f / 60.0f, 1e-3) << "frame " << frames;
        EXPECT_GT(d.y, 0.0f);
        if (d.x * last_dx < 0.0f)
            ++turns;
        last_dx = d.x;
        EXPECT_GT(now.x, -0.8f);
        EXPECT_LT(now.x, 14.8f);
        last = now;
    }
    EXPECT_GE(turns, 4) << "bounced off both walls several times";
    EXPECT_FALSE(w.shooter()._move) << "and finally landed";
}

TEST_F(ShooterTest, ReleasesOutsideTheAimBandFireNothing) {
    // Two points below the launcher's height of 5 and two above the upper limit, each pair with
    // one point close to the edge of the band.
    for (Vec2 p : {Vec2{7.0f, 4.5f}, Vec2{3.0f, 4.9f}, Vec2{7.0f, 28.05f}, Vec2{7.0f, 29.5f}}) {
        w.release_at(p);
        EXPECT_FALSE(w.shooter()._move) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(w.shooter().start_play) << "any release starts the countdown";
}

TEST_F(ShooterTest, ReleasesDuringFlightStartNoSecondShot) {
    w.release_at({3.0f, 20.0f});
    ASSERT_TRUE(w.shooter()._move);
    Vec2 target = w.shooter().root_temp;
    // The first shot is still in the air; its target must not move to the second release.
    w.release_at({12.0f, 20.0f});
    EXPECT_EQ(w.shooter().root_temp, target);
    EXPECT_FALSE(w.shooter().ball_down_status);
}

TEST_F(ShooterTest, TouchOnAButtonIsNotAShot) {
    w.tap("sound_Btn");
    EXPECT_FALSE(w.shooter()._move);
    // Contrast with a release outside the aim band, which fires nothing but does start the
    // countdown.
    EXPECT_FALSE(w.shooter().start_play);
}

TEST_F(ShooterTest, AimingLineFollowsTheHeldFinger) {
    GameObject& line = *w.engine.find("Line");
    // Pointer events are in screen coordinates, so the world point is converted first. The trip
    // there and back is why the line's end is compared with a tolerance.
    Vec2 finger = w.engine.world_to_screen({10.0f, 18.0f});
    w.engine.input().queue(PointerEvent{PointerEventKind::down, 0, finger});
    w.step();
    ASSERT_TRUE(line.line()->enabled);
    ASSERT_EQ(line.line()->points.size(), 2u);
    EXPECT_EQ(line.line()->points[0], (Vec2{7.0f, 5.0f}));
    EXPECT_NEAR(line.line()->points[1].x, 10.0f, 0.05f);
    EXPECT_NEAR(line.line()->points[1].y, 18.0f, 0.05f);
    EXPECT_EQ(line.line()->color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(line.line()->width, 0.1f);
    // Below the launcher the line stays where it was.
    w.engine.input().queue(PointerEvent{PointerEventKind::move, 0, w.engine.world_to_screen({4.0f, 4.0f})});
    w.step();
    EXPECT_NEAR(line.line()->points[1].y, 18.0f, 0.05f);
    w.engine.input().queue(PointerEvent{PointerEventKind::up, 0, finger});
    w.step();
    EXPECT_FALSE(line.line()->enabled);
}

// Keeps the key down for the given number of frames, then spends one more on the release, so that
// the next key starts from a clean state.
void hold(EggWorld& w, const char* key, int frames) {
    w.engine.input().queue(KeyEvent{key, true});
    w.step(frames);
    w.engine.input().queue(KeyEvent{key, false});
    w.step();
}

TEST_F(ShooterTest, KeysAimAndShootThroughTheReleaseATouchMakes) {
    // Left for half a second turns the aim 37.5 degrees to the left; the line shows it.
    hold(w, "Left", 30);
    // Starts from 90, straight up, and turns 75 degrees a second: 90 + 37.5 = 127.5. One frame is
    // 1.25 degrees, so the tolerance allows a frame either way.
    EXPECT_NEAR(w.shooter().key_angle, 127.5f, 1.5f);
    GameObject& line = *w.engine.find("Line");
    ASSERT_TRUE(line.line()->enabled) << "the aiming line follows the keys";
    EXPECT_EQ(line.line()->points[1], w.shooter().key_aim_point());
    EXPECT_FALSE(w.shooter()._move) << "turning fires nothing";

    // The same shot by a touch released on the keys' aiming point, in a twin world.
    EggWorld twin;
    twin.open("GamePlay");
    // Read before firing, so that both worlds use the very same point.
    const Vec2 aim = w.shooter().key_aim_point();
    twin.release_at(aim);
    w.key("Space");
    ASSERT_TRUE(w.shooter()._move);
    ASSERT_TRUE(twin.shooter()._move);
    for (int i = 0; i < 20; ++i) {
        w.step();
        twin.step();
    }
    // Compared exactly: the two shots must take the same path through the same code, with both
    // worlds stepped in lockstep.
    EXPECT_EQ(w.shooter().game_object().position(), twin.shooter().game_object().position());
    EXPECT_TRUE(w.shooter().start_play);

    // A touch hides the keys' line again.
    w.release_at({7.0f, 4.0f});
    EXPECT_FALSE(w.shooter().key_aim_shown);
}

TEST_F(ShooterTest, TheKeysAimStaysRisingAndUpShootsToo) {
    // Five seconds would turn the aim 375 degrees if nothing stopped it, so the limit is certainly
    // reached.
    hold(w, "Right", 300);
    EXPECT_FLOAT_EQ(w.shooter().key_angle, 10.0f) << "held on, the aim stops short of flat";
    EXPECT_GT(w.shooter().key_aim_point().y, w.shooter().shooting_position.y);
    w.key("Up");
    ASSERT_TRUE(w.shooter()._move);
    EXPECT_GT(w.shooter().root.x, w.shooter().shooting_position.x) << "towards the right";
}

// Builds its own worlds instead of using the fixture, since it has to open both games.
TEST(ShooterKeys, PausedGamesTakeNoKeyShot) {
    for (const char* scene : {"GamePlay", "BanDo_Play"}) {
        SCOPED_TRACE(scene);
        EggWorld w;
        w.open(scene);
        w.step(5);
        // Under the pause board the arrows and Space work the board, never the launcher.
        w.tap("btnPause");
        ASSERT_TRUE(w.object_shown("setting"));
        // Tried while the board is open. The angle must remain at its starting 90, so the arrows
        // have not reached the launcher.
        w.key("Up");
        hold(w, "Left", 20);
        EXPECT_FALSE(w.shooter()._move);
        EXPECT_FLOAT_EQ(w.shooter().key_angle, 90.0f);
        w.key("Space");
        EXPECT_FALSE(w.object_shown("setting")) << "Space pressed the board's highlighted button";
        // The same press that closes the board must not also fire once the game resumes.
        EXPECT_FALSE(w.shooter()._move);
    }
    // The map game's pause flag alone holds the keys too (its pause leaves the clock running).
    EggWorld w;
    w.open("BanDo_Play");
    w.step(5);
    // Set directly, with no board open, so that the flag is the only thing holding the keys back.
    shooting_bando::instances->isPause = true;
    hold(w, "Left", 20);
    w.key("Space");
    w.key("Up");
    EXPECT_FALSE(w.shooter()._move);
    EXPECT_FLOAT_EQ(w.shooter().key_angle, 90.0f);
}

TEST_F(ShooterTest, ShotThatReachesRowZeroLosesWithoutDropping) {
    // A column of eggs down to row 1; the shot settles in row 0 under it.
    std::vector<std::pair<Cell, int>> eggs;
    // Twelve linked eggs zigzag between columns 6 and 7, in colours 1 and 2. The shot is colour 5,
    // so it matches nothing and has to settle.
    for (int r = 12; r >= 1; --r)
        eggs.push_back({{r, (r % 2 == 0) ? 6 : 7}, r % 2 == 0 ? 1 : 2});
    w.layout(eggs);
    w.load_colour(5);
    // The displayed egg differs from the loaded 5, so a launcher that took its next colour would
    // show 4.
    grid::paint(*w.shooter().pre_shooting_ball.get(), 4, "eggs_resource");
    ASSERT_TRUE(w.shoot({7.2f, 8.0f}));
    EXPECT_EQ(w.shown_in_row(0), 1);
    // Losing is signalled by -1 in isLive, set as soon as an egg rests in row 0.
    EXPECT_EQ(controller().isLive, -1);
    EXPECT_EQ(w.shooter().game_object().name(), "5") << "the launcher keeps its colour";
}

}  // namespace
}  // namespace kb::eggs::test
