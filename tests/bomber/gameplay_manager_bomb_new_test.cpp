/*
 * Drives a loaded bomber round through its manager and checks layout, boards, power-up floors, the
 * clock, the ways a round ends, pausing, sound and the camera shake. A typical test prepares
 * preferences or the screen size, loads a round, sets manager or session fields by hand, steps the
 * engine and reads the outcome back from objects, labels and stored values. Order matters: the
 * manager takes stored values and the screen size in while the round loads, so tests set both
 * before load_round. Fields changed afterwards take effect on the next step, which is why a step
 * separates each change from its checks.
 */
#include "bomber/gameplay_manager_bomb_new.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "bomber_fixture.h"
#include "platform/services/preferences.h"
#include "platform/services/simulated_ad_network.h"

namespace kb::bomber::testing {
namespace {

// Layout figures are products of reals; a thousandth of a pixel is equality here.
#define EXPECT_VEC_NEAR(a, b)                \
    do {                                     \
        const Vec2 va = (a), vb = (b);       \
        EXPECT_NEAR(va.x, vb.x, 1e-3) << #a; \
        EXPECT_NEAR(va.y, vb.y, 1e-3) << #a; \
    } while (0)

// Adds screen sizing, pointer clicks, label lookup and a started round to the shared bomber
// fixture.
class ManagerTest : public BomberTest {
  protected:
    // Call it before load_round: the top bar, pad and camera checks below expect figures worked
    // out from this size at load time.
    void set_screen(int w, int h) {
        engine.screen().width = w;
        engine.screen().height = h;
    }
    /// Clicks a shown canvas button with the pointer (down, then up), as a player would.
    void click(GameObject& button) {
        // The click lands on the button's centre in screen coordinates, so it goes through the
        // engine's own hit handling instead of calling the handler directly. Anything covering the
        // button would show up as a failed click.
        const Vec2 at = engine.screen_rect(button).centre;
        engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
        // The press and the release get a frame each, so the button sees a full down-then-up
        // sequence.
        step(1);
        engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
        step(1);
    }
    /// The shown button named `name` whose label reads `text`.
    GameObject* button(std::string_view name, std::string_view text) {
        // Names alone are ambiguous: "reward Cancel" is both Cancel and OK, and "win go_next" is
        // Restart on one board and Next Level on another. The label picks the right one, and
        // hidden boards are passed over.
        for (GameObject* o : named(name)) {
            const TextLabel* t = o->label_in_self_or_children();
            if (o->active_in_hierarchy() && t && t->text == text)
                return o;
        }
        // Null when no visible button matches; callers that want a readable failure assert on it
        // before clicking.
        return nullptr;
    }
    // The object must carry a label on itself or a child, as the result is dereferenced unchecked.
    std::string text_of(const Ref<GameObject>& o) { return o->label_in_self_or_children()->text; }
    float time_scale() { return engine.time().time_scale; }
    // A loaded round keeps its clock still until start_game is set, so tests about running out of
    // time or losing lives begin here rather than with load_round alone.
    void started_round() {
        load_round(1);
        manager().start_game = true;
    }
};

TEST_F(ManagerTest, TopBarBombButtonAndPadOnAn800By400Screen) {
    set_screen(800, 400);
    load_round(4);
    // The rules' size is 6 (10 x 400 / 800 is below 6); the view is widened from there until the field
    // clears the pad and the bomb button.
    EXPECT_GT(engine.camera().half_height, 6.0f);
    EXPECT_LT(engine.camera().half_height, 7.0f);
    // Bar height in pixels on this screen. Positions are measured from the screen's centre, so the
    // edges lie at x = -400 and 400 and at y = -200 and 200.
    const float h = 32.0f;
    struct Item {
        const char* name;
        float width;
        float x;
        const char* text;  // null: an icon button
        int icon;
    };
    // The two right-hand icons are placed back from the edge at 400: sound at 400 - 96 = 304,
    // settings at 400 - 48 = 352. The rest run from -360 rightwards, with the four labels 2.2 h =
    // 70.4 apart; each is 64 wide, which leaves gaps of 6.4.
    const Item items[] = {
        {"sound_Btn", h, 400 - 3 * h, nullptr, 0},
        {"go_setting", h, 400 - 1.5f * h, nullptr, 4},
        {"go_big", h, -360 + h, nullptr, 2},
        {"go_small", h, -360 + 2.4f * h, nullptr, 3},
        {"level_txt", 2 * h, -360 + 4.1f * h, "level 4", -1},
        {"score_txt", 2 * h, -360 + 6.3f * h, "score 0", -1},
        {"time_txt", 2 * h, -360 + 8.5f * h, "0:00", -1},
        {"life_remain_txt", 2 * h, -360 + 10.7f * h, "Left 3", -1},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        GameObject* o = engine.find(item.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent()->name(), "Default_Parent");
        EXPECT_NEAR(o->ui()->anchored_position.x, item.x, 1e-3);
        // The centre sits half a bar height below the top edge, at 184, so the bar touches the top
        // of the screen.
        EXPECT_NEAR(o->ui()->anchored_position.y, 200 - 16, 1e-3);
        EXPECT_NEAR(o->ui()->size.x, item.width, 1e-3);
        EXPECT_NEAR(o->ui()->size.y, h, 1e-3);
        if (item.text) {
            EXPECT_EQ(o->label_in_self_or_children()->text, item.text);
            EXPECT_EQ(o->label_in_self_or_children()->font_size, 12);
        } else {
            EXPECT_EQ(o->sprite()->sheet, "sound_icon");
            EXPECT_EQ(o->sprite()->index, item.icon);
        }
    }

    GameObject* bomb = engine.find("putBomb");
    ASSERT_NE(bomb, nullptr);
    EXPECT_VEC_NEAR(bomb->ui()->size, (Vec2{80, 80}));
    // With a width of 80, a centre at x = 360 puts the button's right side exactly on the screen
    // edge at 400.
    EXPECT_VEC_NEAR(bomb->ui()->anchored_position, (Vec2{360, -120}));
    GameObject* wide = bomb->find_child("putBomb(Clone)");
    ASSERT_NE(wide, nullptr);
    EXPECT_VEC_NEAR(wide->ui()->size, (Vec2{160, 160}));
    EXPECT_VEC_NEAR(wide->ui()->anchored_position, (Vec2{0, 0}));
    // The child has twice the button's size and the same centre, but its picture is switched off
    // while its button component exists: it widens the touch area without being drawn.
    EXPECT_FALSE(wide->sprite()->enabled);
    ASSERT_NE(wide->button(), nullptr);

    // Half the width less seven world units at the rules' view size of 6: 400 - 7 x 200 / 6 =
    // 166.67. The widened camera size checked above does not enter into it.
    const float pad = 400.0f - 7.0f * 200.0f / 6.0f;
    EXPECT_NEAR(manager().x_root, pad, 1e-3);
    GameObject* joystick = engine.find("joystick");
    // The pad is scaled against a base of 212, so 166.67 / 212 gives about 0.786.
    EXPECT_NEAR(joystick->local_scale.x, pad / 212.0f, 1e-5);
    EXPECT_NEAR(joystick->local_scale.x, 0.786f, 1e-3);
    // Half a pad in from the left and bottom edges, about (-316.7, -116.7), so the pad sits flush
    // in the corner.
    EXPECT_NEAR(joystick->ui()->anchored_position.x, 0.5f * pad - 400.0f, 1e-3);
    EXPECT_NEAR(joystick->ui()->anchored_position.y, 0.5f * pad - 200.0f, 1e-3);
}

TEST_F(ManagerTest, BoardsAreBuiltHiddenWithTheirTitlesAndButtons) {
    set_screen(800, 400);
    load_round(1);
    struct Board {
        // A pointer to member, so one loop can check four different manager fields and also tell
        // which board it is on.
        Ref<GameObject> GamePlay_manager_bomb_new::*field;
        const char* name;
        const char* title;
        int title_font;
        std::vector<std::pair<const char*, const char*>> buttons;
    };
    const Board boards[] = {
        {&GamePlay_manager_bomb_new::gameOver,
         "gameOver",
         "YOU LOOSE!",
         22,
         {{"win go_next", "Restart"}, {"win go_level", "Select Level"}, {"go_home", "Go Home"}}},
        {&GamePlay_manager_bomb_new::rewardHelp_board,
         "rewardHelp_board",
         "Watch video to get 1 life",
         16,
         {{"reward Cancel", "Cancel"}, {"reward Cancel", "OK"}}},
        {&GamePlay_manager_bomb_new::gameWin,
         "gameWin",
         "YOU WIN!",
         22,
         {{"win go_next", "Next Level"}, {"win go_level", "Select Level"}, {"go_home", "Go Home"}}},
        {&GamePlay_manager_bomb_new::setting,
         "setting",
         nullptr,
         0,
         {{"go_continue", "Continue"},
          {"go_restart_p", "Restart"},
          {"go_level", "Select Level"},
          {"go_home", "Go Home"}}},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.name);
        GameObject* board = (manager().*b.field).get();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->name(), b.name);
        EXPECT_FALSE(board->active_self());
        EXPECT_VEC_NEAR(board->ui()->size, (Vec2{480, 320}));
        // Index of the next expected button. It advances only on ordinary buttons; titles, device
        // rows and the help button are skipped, so the remaining children must appear in the
        // table's order.
        std::size_t i = 0;
        int device_rows = 0;
        for (GameObject* child : board->children()) {
            const TextLabel* t = child->label_in_self_or_children();
            if (child->name() == "go_volume" || child->name() == "go_touch_controls") {
                ++device_rows;  // the device's own settings, laid out by the kit
                continue;
            }
            if (child->name() == "win go_lbl") {
                EXPECT_EQ(t->text, b.title);
                EXPECT_EQ(t->font_size, b.title_font);
                EXPECT_VEC_NEAR(child->ui()->size, (Vec2{200, 80}));
                continue;
            }
            if (child->name() == "btn_help") {
                EXPECT_EQ(b.name, std::string("setting")) << "the controls board opens from the pause board";
                EXPECT_EQ(t->text, "?");
                continue;
            }
            // Stops at a surplus button before the table is read past its end; a missing button is
            // caught by the count after the loop.
            ASSERT_LT(i, b.buttons.size());
            EXPECT_EQ(child->name(), b.buttons[i].first);
            EXPECT_EQ(t->text, b.buttons[i].second);
            EXPECT_EQ(t->font_size, 16);
            EXPECT_VEC_NEAR(child->ui()->size, (Vec2{120, 40}));
            ++i;
        }
        EXPECT_EQ(i, b.buttons.size());
        EXPECT_EQ(device_rows, b.field == &GamePlay_manager_bomb_new::setting ? 2 : 0);
    }
}

TEST_F(ManagerTest, CameraSizeFollowsTheScreenShape) {
    struct Case {
        float w, h, size;
    };
    // The size is 10 x height / width with a floor of 6: 800 x 400 gives 5 and 960 x 540 gives
    // 5.625, both raised to 6, while 400 x 800 gives 20 and a square gives 10.
    for (const Case& c : {Case{800, 400, 6}, Case{400, 800, 20}, Case{960, 540, 6}, Case{1000, 1000, 10}})
        EXPECT_FLOAT_EQ(GamePlay_manager_bomb_new::camera_size(c.w, c.h), c.size);
}

TEST_F(ManagerTest, ThePadGrowsAndShrinksWithinItsLimitsAndIsStored) {
    set_screen(800, 400);
    // Stored before loading so the round starts with it. From 238, one step of 4 reaches 242 and
    // the next is refused.
    prefs().set_real("x_root", 238.0f);
    load_round(1);
    ASSERT_FLOAT_EQ(manager().x_root, 238.0f);
    GameObject* bigger = engine.find("go_big");
    click(*bigger);
    EXPECT_FLOAT_EQ(manager().x_root, 242.0f);
    // The new size is written to the preferences by the click itself, without waiting for the
    // round to end.
    EXPECT_FLOAT_EQ(prefs().get_real("x_root"), 242.0f);
    EXPECT_NEAR(engine.find("joystick")->local_scale.x, 242.0f / 212.0f, 1e-5);
    click(*bigger);
    EXPECT_FLOAT_EQ(manager().x_root, 242.0f);

    // Set by hand to skip the forty steps down from 242. One step reaches 78, and there the size
    // stays.
    manager().x_root = 82.0f;
    manager().zoom_small();
    EXPECT_FLOAT_EQ(manager().x_root, 78.0f);
    manager().zoom_small();
    EXPECT_FLOAT_EQ(manager().x_root, 78.0f);
}

TEST_F(ManagerTest, AStoredPadBelowATenthOfTheHeightCountsAsNotSet) {
    set_screen(1920, 1080);
    prefs().set_real("x_root", 100.0f);
    load_round(1);
    // 100 is below 1080 / 10 = 108, so the stored value is ignored and the size is computed
    // afresh: 960 - 7 x 540 / 6 = 330, which is under the cap of 540.
    EXPECT_FLOAT_EQ(manager().x_root, std::min(540.0f, 960.0f - 7.0f * 540.0f / 6.0f));
}

TEST_F(ManagerTest, StartRaisesStoredPowerUpsToTheirFloors) {
    struct Case {
        int bom_max, bom_dai;
        float speed;
        int max_after, dai_after;
        float speed_after;
    };
    // One row below the floors, one above and one exactly on them. Only the first changes, from 0,
    // 0, 0 to 2, 1, 3; a player's better power-ups survive the load.
    for (const Case& c : {Case{0, 0, 0, 2, 1, 3}, Case{4, 3, 5.5f, 4, 3, 5.5f}, Case{2, 1, 3, 2, 1, 3}}) {
        SCOPED_TRACE(c.bom_max);
        prefs().set_int("bom_max", c.bom_max);
        prefs().set_int("bom_dai", c.bom_dai);
        prefs().set_real("speed", c.speed);
        load_round(1);
        // The raised values are written back to the preferences as well as copied to the manager,
        // so both must agree after loading.
        EXPECT_EQ(prefs().get_int("bom_max"), c.max_after);
        EXPECT_EQ(prefs().get_int("bom_dai"), c.dai_after);
        EXPECT_FLOAT_EQ(prefs().get_real("speed"), c.speed_after);
        EXPECT_EQ(manager().bom_max, c.max_after);
        EXPECT_EQ(manager().bom_dai, c.dai_after);
        EXPECT_EQ(session->life_left, 3);
    }
}

TEST_F(ManagerTest, TheClockWaitsForTheStartThenCountsDown) {
    load_round(1);
    run(1.0f);
    // Before the start the label keeps its initial text, although 300 seconds are already set.
    EXPECT_EQ(text_of(manager().time_txt), "0:00");
    EXPECT_FLOAT_EQ(manager().time_remain_int, 300.0f);
    manager().start_game = true;
    run(1.5f);
    // 300 - 1.5 = 298.5 is shown as 298: the fraction is dropped, not rounded up.
    EXPECT_EQ(text_of(manager().time_txt), "Time 298");
}

TEST_F(ManagerTest, RunningOutOfTimeShowsTheLossWithTheGameStillMoving) {
    started_round();
    // Cuts the remaining time so that a run of 0.2 s crosses zero.
    manager().time_remain_int = 0.1f;
    run(0.2f);
    EXPECT_TRUE(manager().gameOver->active_self());
    // Unlike losing the last life, a timeout leaves the time scale at 1, and the enemy's changed
    // position confirms that the world goes on behind the board.
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(manager().show_setting_status);
    const Vec3 before = enemies().front()->position();
    run(0.5f);
    EXPECT_NE(enemies().front()->position(), before);
}

TEST_F(ManagerTest, LosingTheLastLifeWithoutAnAdvertEndsTheRound) {
    started_round();
    session->is_Reward_already = false;
    // Raised in the preferences and in the manager alike, so the fall back to 2 can be seen in
    // each.
    prefs().set_int("bom_max", 5);
    manager().bom_max = 5;
    session->life_left = 0;
    step(1);
    EXPECT_TRUE(manager().gameOver->active_self());
    EXPECT_FALSE(manager().rewardHelp_board->active_self());
    EXPECT_EQ(time_scale(), 0.0f);
    // The loss itself puts the count back to 1, so a later check must not take a life count of 1
    // as proof of a reward.
    EXPECT_EQ(session->life_left, 1);
    EXPECT_EQ(prefs().get_int("bom_max"), 2);
    EXPECT_EQ(prefs().get_text("di_xuyen"), "no");
    // The key holds the text "no"; reading the same key as a number gives 0.
    EXPECT_EQ(prefs().get_int("di_xuyen"), 0);
    EXPECT_EQ(manager().bom_max, 2);
    EXPECT_FALSE(manager().time_countdown);
}

TEST_F(ManagerTest, TheRewardedLifeThroughARealAdvert) {
    started_round();
    // The session loads a rewarded advert and reports it ready.
    for (int i = 0; i < 3000 && !session->is_Reward_already; ++i)
        step(1);
    // The wait above is bounded at 3000 steps, so an advert that never becomes ready fails here
    // instead of hanging the test.
    ASSERT_TRUE(session->is_Reward_already);
    session->life_left = 0;
    step(1);
    ASSERT_TRUE(manager().rewardHelp_board->active_self());
    EXPECT_EQ(time_scale(), 0.0f);
    GameObject* ok = button("reward Cancel", "OK");
    ASSERT_NE(ok, nullptr);
    click(*ok);
    EXPECT_TRUE(engine.log().contains("YES"));
    EXPECT_FALSE(manager().rewardHelp_board->active_self());
    EXPECT_TRUE(manager().gameOver->active_self());  // behind the advert until the reward comes
    world_.ads().finish();
    // A few frames let the finished advert's reward pass through the session to the manager, which
    // then hides the loss board and restarts time.
    step(3);
    EXPECT_TRUE(session->finish_reward_viewed);
    EXPECT_EQ(text_of(manager().life_remain_txt), "left 1");
    EXPECT_EQ(session->life_left, 1);
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(manager().gameOver->active_self());
    EXPECT_TRUE(manager().time_countdown);
}

TEST_F(ManagerTest, DecliningTheRewardShowsTheLoss) {
    started_round();
    // Set by hand, since declining needs the offer to appear but no advert to play.
    session->is_Reward_already = true;
    session->life_left = 0;
    step(1);
    GameObject* cancel = button("reward Cancel", "Cancel");
    ASSERT_NE(cancel, nullptr);
    click(*cancel);
    EXPECT_TRUE(manager().gameOver->active_self());
    EXPECT_FALSE(manager().rewardHelp_board->active_self());
    EXPECT_EQ(manager().gameOver->find_child("win go_lbl")->text()->text, "YOU LOOSE!");
}

TEST_F(ManagerTest, ARewardLeftOverFromAnEarlierAdvertDoesNotPayForANewOne) {
    started_round();
    session->finish_reward_viewed = true;  // from an earlier advert
    session->is_Reward_already = true;
    session->life_left = 0;
    step(1);
    // Takes the offer without a click. No advert is finished in this test, so nothing new has been
    // earned.
    manager()._Reward_Help();
    step(2);
    EXPECT_TRUE(manager().Da_chay_reward_chua);
    EXPECT_TRUE(manager().gameOver->active_self());
    EXPECT_EQ(session->life_left, 1);
    // The label is the telling check: life_left is 1 after the loss in any case, but a paid reward
    // would have changed the text to "left 1".
    EXPECT_EQ(text_of(manager().life_remain_txt), "Left 3");
}

TEST_F(ManagerTest, ReachingTheGateFreezesTheGameAndLocksTheSettings) {
    started_round();
    run(1.0f);
    manager().pass_level = true;
    step(1);
    // Taken once the win is showing; two more seconds must leave the text unchanged.
    const std::string frozen = text_of(manager().time_txt);
    EXPECT_TRUE(manager().gameWin->active_self());
    EXPECT_EQ(manager().gameWin->find_child("win go_lbl")->text()->text, "YOU WIN!");
    EXPECT_EQ(time_scale(), 0.0f);
    run(2.0f);
    EXPECT_EQ(text_of(manager().time_txt), frozen);
    click(*engine.find("go_setting"));
    EXPECT_FALSE(manager().setting->active_self());
}

TEST_F(ManagerTest, NextLevelStartsTheFollowingLevel) {
    started_round();
    // Changed after loading, so the 8 expected below comes from the button adding one to the
    // session's level and not from the level that was loaded.
    session->level_bomb = 7;
    manager().pass_level = true;
    step(1);
    click(*button("win go_next", "Next Level"));
    // Gives the newly loaded scene a frame. The checks that follow concern the new round, whose
    // start_game is false again although the old round had it set.
    step(1);
    EXPECT_EQ(session->level_bomb, 8);
    EXPECT_EQ(engine.screen_name(), "bomber_Bando_Play");
    EXPECT_EQ(text_of(manager().level_txt), "level 8");
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(manager().start_game);
}

TEST_F(ManagerTest, BoardButtonsLoadTheirScenes) {
    struct Case {
        const char* button;
        const char* text;
        const char* screen;
    };
    for (const Case& c :
         {Case{"win go_next", "Restart", "bomber_Bando_Play"},
          Case{"win go_level", "Select Level", "Bando_Menu"}, Case{"go_home", "Go Home", "Home"}}) {
        SCOPED_TRACE(c.text);
        // Each click leaves the scene, so each case needs a round of its own.
        started_round();
        // Raises the loss board directly, without running the clock down.
        manager().time_out = true;
        step(1);
        GameObject* b = button(c.button, c.text);
        ASSERT_NE(b, nullptr);
        click(*b);
        EXPECT_EQ(engine.screen_name(), c.screen);
    }
}

TEST_F(ManagerTest, SettingsPauseAndContinue) {
    started_round();
    click(*engine.find("go_setting"));
    EXPECT_TRUE(manager().setting->active_self());
    EXPECT_EQ(time_scale(), 0.0f);
    // The click has to work while the time scale is 0, otherwise a paused game could not be
    // resumed.
    click(*button("go_continue", "Continue"));
    EXPECT_FALSE(manager().setting->active_self());
    EXPECT_EQ(time_scale(), 1.0f);
}

TEST_F(ManagerTest, TheSoundButtonTogglesAndIsStored) {
    load_round(1);
    EXPECT_EQ(manager().sound_Btn->sprite()->index, 0);
    click(*engine.find("sound_Btn"));
    EXPECT_TRUE(engine.audio().paused());
    EXPECT_EQ(prefs().get_int("sound_off"), 1);
    EXPECT_EQ(manager().sound_Btn->sprite()->index, 1);
    click(*engine.find("sound_Btn"));
    EXPECT_FALSE(engine.audio().paused());
    EXPECT_EQ(prefs().get_int("sound_off"), 0);
    EXPECT_EQ(manager().sound_Btn->sprite()->index, 0);

    // Stored before a fresh load, to show that the mute and its icon are restored at the start and
    // not only set by a click.
    prefs().set_int("sound_off", 1);
    load_round(1);
    EXPECT_TRUE(engine.audio().paused());
    EXPECT_EQ(manager().sound_Btn->sprite()->index, 1);
}

TEST_F(ManagerTest, TwoHitsInQuickSuccessionMakeOneContinuousShake) {
    load_round(1);
    manager().chaos_status = true;
    std::vector<int> frames;
    for (int i = 0; i < 40 && manager().chaos_status; ++i) {
        // Recorded before the step, so the list holds the counter each frame began with: 0 to 21.
        frames.push_back(manager().shake.frame_chaos);
        step(1);
        if (i == 5)
            manager().chaos_status = true;  // a second enemy hit
    }
    EXPECT_FALSE(manager().chaos_status);
    // 22 frames in total, with no restart at the second hit: raising the flag while it is already
    // up leaves the counter running.
    ASSERT_EQ(frames.size(), 22u);
    for (int f = 0; f < 22; ++f)
        EXPECT_EQ(frames[static_cast<std::size_t>(f)], f);
    EXPECT_EQ(engine.camera().rotation, 0.0f);
    EXPECT_EQ(manager().shake.left_right_chaos, 0);
    // A later shake starts at 1 with no sway until 2.
    EXPECT_EQ(manager().shake.frame_chaos, 1);
}

TEST(CameraShake, SwayGrowsWithTheFrameTimeAndResetsEveryFourFrames) {
    CameraShake shake;
    bool on = true;
    // Kept outside the loop because each step adds to the rotation left by the one before.
    float rotation = 0.0f;
    const float dt = 0.02f;
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        shake.step(on, dt, rotation);
        seen.push_back(rotation);
    }
    EXPECT_FLOAT_EQ(seen[0], 0.0f);
    // The sway is the frame time times 30 less the frame number. With dt = 0.02 the rotation goes
    // 0, 0.58, 0.02, -0.52, then back to 0 on frame 4, and -0.5 on frame 5.
    EXPECT_FLOAT_EQ(seen[1], dt * 29);
    EXPECT_FLOAT_EQ(seen[2], dt * 29 - dt * 28);
    EXPECT_FLOAT_EQ(seen[3], dt * 29 - dt * 28 - dt * 27);
    EXPECT_FLOAT_EQ(seen[4], 0.0f);
    EXPECT_FLOAT_EQ(seen[5], -dt * 25);
}

TEST_F(ManagerTest, StateCarriesTheRoundFields) {
    started_round();
    nlohmann::json out;
    manager().write_state(out);
    // Checks that the keys exist, not their values; the streamed key names the one that is absent.
    for (const char* key :
         {"bom_max", "bom_dai", "bomb_count", "start_game", "pass_level", "time_remain_int", "time_countdown",
          "time_out", "time_up", "show_setting_status", "Da_chay_reward_chua", "chaos_status", "frame_chaos",
          "chaos_z", "left_right_chaos", "x_root"})
        EXPECT_TRUE(out.contains(key)) << key;
    EXPECT_EQ(out["life_remain_txt"], "Left 3");
}

}  // namespace
}  // namespace kb::bomber::testing
