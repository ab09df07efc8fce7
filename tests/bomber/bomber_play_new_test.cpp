/*
 * Checks the bomber of a round: its speed by level, walking from cell to cell, laying bombs,
 * dying, passing the gate, and its keys and saved state. Most tests begin with open_field_at,
 * which gives an empty started round with a vulnerable bomber, then give orders by call, key or
 * tap and step frames until the effect can be read. Positions are in cells, so a whole number is a
 * cell centre, and the ring of stones lies just above row 9. The bomber shares its state with the
 * round manager, the session and the preferences, which hold bomb counts, lives and stored
 * progress. Loops load the round again for each case, so a case does not build on the field left
 * by the one before.
 */
#include "bomber/bomber_play_new.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bomber/bomb_explotion.h"
#include "bomber_fixture.h"
#include "platform/services/preferences.h"

namespace kb::bomber::testing {
namespace {

class PlayerTest : public BomberTest {
  protected:
    /// An open field with the bomber at (c, r), the round started and the bomber vulnerable.
    void open_field_at(float c, float r) {
        // The order matters: loading builds a new field, so clearing or placing before it would be
        // lost. The closing frame lets the new position and the started round take effect before
        // the test acts.
        load_round(1);
        clear_field();
        place_player(c, r);
        begin_play();
        step(1);
    }
    /// Steps until the bomber stands still (at most `limit` frames); returns the frames taken.
    int walk_until_idle(int limit = 240) {
        // The check comes before the step, so a bomber already standing gives 0. A result equal to
        // limit means no check found it at rest.
        for (int i = 0; i < limit; ++i) {
            if (!player().walker.move_status)
                return i;
            step(1);
        }
        return limit;
    }
    int live_bombs() {
        int n = 0;
        // Objects marked destroyed are left out, so a bomb that is gone but still listed does not
        // count.
        for (GameObject* o : engine.objects())
            n += !o->is_destroyed() && o->get<bomb_explotion>() != nullptr;
        return n;
    }
};

TEST_F(PlayerTest, StartAndDeathSpeedsFollowTheLevel) {
    // The start speeds fit 2.5 + 0.02 * level, held at 6; the speeds after a death fit 3 + 0.03 *
    // level with no cap. Level 300 shows the difference: 8.5 is cut to 6, while 12 stands.
    struct Case {
        int level;
        float start_speed;
        float after_death;
    };
    for (const Case& c :
         {Case{1, 2.52f, 3.03f}, Case{100, 4.5f, 6.0f}, Case{175, 6.0f, 8.25f}, Case{300, 6.0f, 12.0f}}) {
        SCOPED_TRACE(c.level);
        load_round(c.level);
        EXPECT_FLOAT_EQ(player().speed, c.start_speed);
        EXPECT_EQ(session->kind_game, "bomber");
        EXPECT_EQ(player().game_object().local_scale, (Vec3{3.6f, 3.6f, 1.0f}));
        player()._player_SetDefault();
        EXPECT_FLOAT_EQ(player().speed, c.after_death);
    }
}

TEST_F(PlayerTest, PressingTheOppositeWayReversesBetweenCells) {
    open_field_at(5, 5);
    player().press_UP();
    step(10);
    const float y = player_pos().y;
    // The bomber has to be between rows 5 and 6 here, as at a cell centre the test would not show
    // a reversal between cells.
    ASSERT_GT(y, 5.2f);
    ASSERT_LT(y, 6.0f);
    player().press_Down();
    step(1);
    EXPECT_LT(player_pos().y, y);
    EXPECT_TRUE(player().walker.move_down);
    EXPECT_FALSE(player().walker.move_up);
    // After the release the bomber still walks on to the next centre in its new direction, which
    // is row 5, where it started.
    player().release_direction();
    walk_until_idle();
    EXPECT_EQ(player_pos(), (Vec3{5, 5, 0}));
}

TEST_F(PlayerTest, ATurnIsQueuedUntilTheNextCellCentre) {
    open_field_at(5, 6);
    player().press_UP();
    step(5);
    // Five frames in, the bomber is between rows, where a sideways step would take it off the grid
    // lines. The turn is therefore only noted in move_left_wait.
    player().press_Left();
    EXPECT_TRUE(player().walker.move_left_wait);
    EXPECT_TRUE(player().walker.wait_change_status);
    // Finishes the step up to row 7, then walks left along it.
    for (int i = 0; i < 60 && player_pos().x >= 5.0f; ++i)
        step(1);
    EXPECT_LT(player_pos().x, 5.0f);
    // Compared exactly, because the bomber must be set right on row 7 before it turns; a small
    // error would stay with it along the whole row.
    EXPECT_EQ(player_pos().y, 7.0f);
    EXPECT_FALSE(player().walker.move_left_wait);
}

TEST_F(PlayerTest, BricksBlockUnlessWalkThroughIsOwnedAndStonesAlwaysBlock) {
    struct Case {
        Vec2 start;
        int di_xuyen;
        float min_y;
        float max_y;
    };
    // The last two columns bound the row reached after sixty frames of walking up, and equal
    // bounds mean the bomber never left its place. The third row owns walk-through and is still
    // held, so that ability does not reach stones.
    const Case cases[] = {
        {{5, 5}, 0, 5.0f, 5.0f},  // brick at (5, 6) ahead
        {{5, 5}, 1, 7.0f, 9.0f},  // walks into and through it
        {{5, 9}, 1, 9.0f, 9.0f},  // the ring stone at (5, 10)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.di_xuyen);
        open_field_at(c.start.x, c.start.y);
        // The brick is laid in each case; in the third the bomber starts above it, so only the
        // ring stone can stop it.
        set_tile(5, 6, tile::brick, true);
        player().di_xuyen = c.di_xuyen;
        player().di_xuyen_store = c.di_xuyen;
        player().press_UP();
        step(60);
        EXPECT_GE(player_pos().y, c.min_y);
        EXPECT_LE(player_pos().y, c.max_y);
        EXPECT_EQ(player_pos().x, 5.0f);
    }
}

TEST_F(PlayerTest, ReleaseStopsOnlyOnThePadSideAfterTwoSeconds) {
    struct Case {
        Vec2 release_at;
        float waited;
        bool stops;
    };
    // A release counts up to at least x 9.5 and y 7.5, but not at x 12 or at y 8.5. The last row
    // releases at a good place after only one second and is ignored for that reason alone.
    const Case cases[] = {
        {{5, 5}, 2.5f, true},     {{9.5f, 7.5f}, 2.5f, true}, {{12, 5}, 2.5f, false},
        {{5, 8.5f}, 2.5f, false}, {{5, 5}, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.release_at.x << "," << c.release_at.y << " after " << c.waited);
        open_field_at(5, 1);
        // Sets the waiting clock directly, so the bomber has not walked away from row 1 before the
        // release.
        player().wait_2s_to_start = c.waited;
        player().press_UP();
        step(3);
        tap_world(c.release_at);
        // An ignored release leaves press_status true, as if the direction were still held.
        EXPECT_EQ(player().walker.press_status, !c.stops);
        // Enough frames for the eight rows from 1 to 9 when the release is ignored; a release that
        // counts stops the bomber at row 2.
        step(240);
        // Stops at the next cell centre, or walks on until the ring.
        EXPECT_EQ(player_pos().y, c.stops ? 2.0f : 9.0f);
    }
}

TEST_F(PlayerTest, TheFirstQualifyingReleaseStartsTheRound) {
    // open_field_at would start the round itself, so the test loads it bare.
    load_round(1);
    EXPECT_FALSE(manager().start_game);
    tap_world({5, 5});
    EXPECT_FALSE(manager().start_game);  // no direction pressed yet
    player().press_Right();
    // Just over the two seconds a release needs. The second tap lands on the same point as the
    // first, so the pressed direction and the wait are what make it count.
    run(2.1f);
    tap_world({5, 5});
    EXPECT_TRUE(manager().start_game);
}

TEST_F(PlayerTest, TheBomberMayStepBackOverItsNewBombFor0_3Seconds) {
    struct Case {
        int frames_before_turning;
        bool gets_back;
    };
    // Six frames of walking fall within the 0.3 s and 22 fall after it.
    for (const Case& c : {Case{6, true}, Case{22, false}}) {
        SCOPED_TRACE(c.frames_before_turning);
        open_field_at(5, 5);
        player().DatBomb();
        player().press_Right();
        step(c.frames_before_turning);
        player().press_Left();
        // Released straight away, so the bomber stops at the next centre it comes to, whichever
        // way it is going.
        player().release_direction();
        walk_until_idle();
        if (c.gets_back) {
            EXPECT_LE(player_pos().x, 5.0f);
        } else {
            // The bomb on (5, 5) now blocks the way back, so the turn is refused and the step to
            // column 6 is finished.
            EXPECT_EQ(player_pos(), (Vec3{6, 5, 0}));
        }
    }
}

TEST_F(PlayerTest, BombsNeedAFreeCellAndFreeCapacity) {
    open_field_at(5, 5);
    // The counts below depend on a capacity of two, so a changed default should stop the test
    // here.
    ASSERT_EQ(manager().bom_max, 2);
    player().DatBomb();
    step(1);
    player().DatBomb();  // same cell: a live bomb lies there
    step(1);
    EXPECT_EQ(live_bombs(), 1);
    // Moving the bomber by hand saves walking time, so the first bomb is still live when capacity
    // is tested.
    place_player(7, 5);
    player().DatBomb();
    step(1);
    place_player(9, 5);
    player().DatBomb();  // capacity reached
    step(1);
    EXPECT_EQ(live_bombs(), 2);
    EXPECT_EQ(manager().bomb_count, 2);
    EXPECT_EQ(player().bomb_max, 2);

    // The open gate is shown, so no bomb goes on it either.
    open_field_at(5, 5);
    set_tile(5, 5, tile::gate_open, true);
    player().DatBomb();
    step(1);
    // The count can be zero only because opening the field again loaded a new round without the
    // two earlier bombs.
    EXPECT_EQ(live_bombs(), 0);
}

TEST_F(PlayerTest, FlamesAndEnemiesKillOnlyAVulnerableBomberOfAStartedRound) {
    struct Case {
        const char* what;
        bool started;
        bool invincible;
        bool dies;
    };
    // The third row differs from the second only in the round not having started, and the fourth
    // from the first only in the bomber being invincible, so each shows one reason to survive.
    const Case cases[] = {
        {"Prefab_all/explo_giua", true, false, true},
        {"Prefab_all/enemy0_bomber", true, false, true},
        {"Prefab_all/enemy0_bomber", false, false, false},
        {"Prefab_all/explo_giua", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_field_at(5, 5);
        // Stored above the usual 2, so that the drop back to 2 after a death can be seen.
        prefs().set_int("bom_max", 4);
        manager().start_game = c.started;
        player().bat_tu_status = c.invincible;
        // Spawned on the bomber's own cell, so the two touch in the very next frame.
        engine.instantiate(c.what, Vec3{5, 5, 0}, 0.0f);
        step(1);
        // Each load gives three lives again: the second row also ends on 2, although the first row
        // has already taken a life.
        EXPECT_EQ(session->life_left, c.dies ? 2 : 3);
        EXPECT_EQ(player().can_move, !c.dies);
        if (!c.dies)
            continue;
        EXPECT_EQ(manager().life_remain_txt->text()->text, "Left 2");
        // Invincibility starts with the hit itself, so a flame or enemy still on the cell cannot
        // take another life at once.
        EXPECT_TRUE(player().bat_tu_status);
        EXPECT_TRUE(player().die_staus);
        EXPECT_EQ(player().game_object().animator()->animation, "chara_item_edit_23");
        EXPECT_FLOAT_EQ(player().speed, 3.03f);
        EXPECT_EQ(prefs().get_int("bom_max"), 2);
        EXPECT_EQ(prefs().get_int("bom_dai"), 1);
        // The stored speed is the bare 3, while the bomber itself moves at 3.03, which includes
        // the 0.03 for level 1.
        EXPECT_EQ(prefs().get_real("speed"), 3.0f);
        EXPECT_EQ(manager().bom_max, 2);
        // The bomber stays on its cell, can move again after 0.7 s and is hurt again 2 s after a press.
        EXPECT_EQ(player_pos(), (Vec3{5, 5, 0}));
        run(0.75f);
        EXPECT_TRUE(player().can_move);
        EXPECT_FALSE(player().die_staus);
        player().press_Right();
        player().release_direction();
        // The two seconds count from the press: at 1.9 s the bomber is still protected, and 0.2 s
        // later it no longer is.
        run(1.9f);
        EXPECT_TRUE(player().bat_tu_status);
        run(0.2f);
        EXPECT_FALSE(player().bat_tu_status);
    }
}

TEST_F(PlayerTest, TheGateOpensWhenNoEnemyIsLeftAndPassesTheLevel) {
    struct Case {
        int level;
        int stored_before;
        int stored_after;
    };
    // Passing level 5 with 5 stored raises the stored value to 6. Passing level 3 leaves it at 5,
    // so replaying an earlier level never lowers it.
    for (const Case& c : {Case{5, 5, 6}, Case{3, 5, 5}}) {
        SCOPED_TRACE(c.level);
        open_field_at(7, 6);
        // Set after open_field_at, whose load puts level_bomb back to 1.
        session->level_bomb = c.level;
        prefs().set_int("max_level_bomb", c.stored_before);
        GameObject& gate = make_brick(7, 7, tile::gate);
        step(2);
        // The gate goes by enemy_remain, which is still above zero; setting it to 0 below is
        // enough to open the gate.
        EXPECT_EQ(gate.name(), tile::gate);  // enemies left
        player().enemy_remain = 0;
        step(1);
        // The same object is renamed and given a new picture, so the reference taken when it was
        // made still holds.
        EXPECT_EQ(gate.name(), tile::gate_open);
        EXPECT_TRUE(gate.active_self());
        EXPECT_EQ(gate.sprite()->index, 71);
        EXPECT_EQ(gate.local_scale, (Vec3{6, 6, 1}));
        EXPECT_TRUE(player().status_gate);

        // The gate is one row above the bomber, so walking up carries it onto the gate and passes
        // the level.
        player().press_UP();
        step(30);
        EXPECT_TRUE(player().level_pass);
        EXPECT_TRUE(manager().pass_level);
        EXPECT_EQ(prefs().get_int("max_level_bomb"), c.stored_after);
    }
}

TEST_F(PlayerTest, TheGateStaysShutWhileOneEnemyIsAliveAndOpensWithTheLastDeath) {
    open_field_at(3, 1);
    GameObject& gate = make_brick(7, 7, tile::gate);
    GameObject* first = engine.instantiate("Prefab_all/enemy0_bomber", Vec3{5, 5, 0}, 0.0f);
    GameObject* last = engine.instantiate("Prefab_all/enemy0_bomber", Vec3{11, 5, 0}, 0.0f);
    // Set by hand to match the two enemies just spawned, so that each death brings it one nearer
    // to zero.
    player().enemy_remain = 2;
    step(1);
    // The position is read at this moment, because the enemy may have moved from where it was
    // spawned.
    engine.instantiate("Prefab_all/explo_giua", first->position(), 0.0f);
    step(3);
    ASSERT_EQ(player().enemy_remain, 1);
    EXPECT_FALSE(player().status_gate);
    EXPECT_EQ(gate.name(), tile::gate);
    engine.instantiate("Prefab_all/explo_giua", last->position(), 0.0f);
    step(3);
    EXPECT_EQ(player().enemy_remain, 0);
    EXPECT_TRUE(player().status_gate);
    EXPECT_EQ(gate.name(), tile::gate_open);
}

TEST_F(PlayerTest, ARoundLostByTimeTakesNoMoreInputAndCannotBeWon) {
    open_field_at(7, 6);
    prefs().set_int("max_level_bomb", 1);
    GameObject& gate = make_brick(7, 7, tile::gate);
    // Leaves a twentieth of a second, which the next five frames use up.
    manager().time_remain_int = 0.05f;
    step(5);
    ASSERT_TRUE(manager().gameOver->active_self());
    ASSERT_EQ(engine.time().time_scale, 1.0f) << "the field goes on moving behind the board";

    // Walking and bombing do nothing now, by key or by call.
    player().enemy_remain = 0;
    step(1);
    // The gate still opens after the loss. This must hold, or the checks below would pass merely
    // because the gate was shut.
    ASSERT_EQ(gate.name(), tile::gate_open);
    press_key("Up");
    step(2);
    release_key("Up");
    player().press_UP();
    step(30);
    // The gate is right above, so one accepted step would have moved the bomber onto it.
    EXPECT_EQ(player_pos(), (Vec3{7, 6, 0}));
    // Z: Space under a board presses the board's own highlighted button.
    press_key("Z");
    step(1);
    release_key("Z");
    player().DatBomb();
    step(1);
    EXPECT_EQ(live_bombs(), 0);
    EXPECT_EQ(manager().bomb_count, 0);

    // Even standing on the open gate passes nothing.
    place_player(7, 7);
    step(3);
    EXPECT_FALSE(player().level_pass);
    EXPECT_FALSE(manager().pass_level);
    EXPECT_FALSE(manager().gameWin->active_self());
    EXPECT_TRUE(manager().gameOver->active_self());
    EXPECT_EQ(prefs().get_int("max_level_bomb"), 1);
}

TEST_F(PlayerTest, KeysPressAndReleaseTheDirectionAndBombControls) {
    struct Case {
        const char* key;
        Vec3 arrives;
    };
    const Case cases[] = {{"Up", {5, 6, 0}},   {"W", {5, 6, 0}}, {"Down", {5, 4, 0}},  {"S", {5, 4, 0}},
                          {"Left", {4, 5, 0}}, {"A", {4, 5, 0}}, {"Right", {6, 5, 0}}, {"D", {6, 5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        open_field_at(5, 5);
        press_key(c.key);
        // A key held for two frames still moves the bomber a whole cell, since it stops only at
        // centres: 5 becomes exactly 6 or 4.
        step(2);
        release_key(c.key);
        step(1);
        walk_until_idle();
        EXPECT_EQ(player_pos(), c.arrives);
    }
    for (const char* key : {"Space", "Z"}) {
        SCOPED_TRACE(key);
        open_field_at(5, 5);
        press_key(key);
        step(2);
        release_key(key);
        step(1);
        // Holding the key for two frames must not lay a second bomb.
        EXPECT_EQ(live_bombs(), 1);
    }
    for (const char* key : {"Escape", "P"}) {
        SCOPED_TRACE(key);
        open_field_at(5, 5);
        press_key(key);
        step(1);
        release_key(key);
        step(1);
        EXPECT_TRUE(manager().setting->active_self());
        EXPECT_EQ(engine.time().time_scale, 0.0f);
        // The same key closes the board.
        press_key(key);
        // Time stands still under the board, so this press also shows that keys are read while
        // time_scale is 0.
        step(1);
        release_key(key);
        step(1);
        EXPECT_FALSE(manager().setting->active_self());
        EXPECT_EQ(engine.time().time_scale, 1.0f);
    }
}

TEST_F(PlayerTest, StateCarriesEveryFieldUnderItsName) {
    // Loaded without clearing the field, so enemy_remain below is the 6 of a fresh level 1 round.
    load_round(1);
    nlohmann::json out;
    player().write_state(out);
    // Only the presence of each name is checked here, so renaming a field in the saved state fails
    // the test while a changed value does not.
    for (const char* key : {"level",
                            "speed",
                            "bom_max",
                            "bom_dai",
                            "bomb_max",
                            "enemy_remain",
                            "status_gate",
                            "level_pass",
                            "di_xuyen",
                            "di_xuyen_store",
                            "dat_bom_status",
                            "time_di_xuyen_bom",
                            "move_up",
                            "move_down",
                            "move_left",
                            "move_right",
                            "move_status",
                            "move_up_wait",
                            "move_down_wait",
                            "move_left_wait",
                            "move_right_wait",
                            "wait_change_status",
                            "press_status",
                            "frame_time",
                            "can_move",
                            "bat_tu_status",
                            "bat_tu_time",
                            "bat_tu_time_move",
                            "move_bat_tu",
                            "die_staus",
                            "time_die",
                            "player_dying",
                            "change_image",
                            "wait_2s_to_start",
                            "boom_sound_status",
                            "man_woman",
                            "ballsSprites",
                            "new_Sprites"})
        EXPECT_TRUE(out.contains(key)) << key;
    EXPECT_EQ(out["enemy_remain"], 6);
    EXPECT_EQ(out["man_woman"], 1);
    EXPECT_EQ(out["new_Sprites"], "chara_item_edit");
}

}  // namespace
}  // namespace kb::bomber::testing
