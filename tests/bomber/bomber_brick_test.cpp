/*
 * Puts named bricks on an empty field and touches them with a flame, the bomber or an enemy, then
 * checks what each tile has become. A tile's name is its state: a flame turns a concealing brick
 * into a revealed power-up or gate by renaming it, and a revealed power-up is hidden when it burns
 * or is taken. Contacts are handled while the engine steps, so each touch is followed by a step
 * before anything is checked. Power-ups are checked in both the running game objects and the
 * stored preferences, since a pick-up changes both.
 */
#include "bomber/bomber_brick.h"

#include <gtest/gtest.h>

#include "bomber_fixture.h"
#include "platform/services/preferences.h"

namespace kb::bomber::testing {
namespace {

class BrickTest : public BomberTest {
  protected:
    // Also called from inside a test to get an empty field again when the row of test cells is
    // used up.
    void SetUp() override {
        load_round(1);
        clear_field();
        begin_play();
        step(1);
    }
    /// A flame touches cell (c, r) (a blast effect, as a ray puts on a shown tile).
    void flame_on(int c, int r) {
        engine.instantiate("Prefab_all/explo_add", Vec3{float(c), float(r), 0.0f}, 0.0f);
        step(1);
    }
};

TEST_F(BrickTest, AFlameChangesTheBrickByItsName) {
    struct Case {
        const char* name;
        const char* becomes;
        bool shown;
        const char* sheet;  // null: the picture is left as it was
        int sprite;
        bool crumbles;
    };
    // A plain brick is hidden and keeps its name, while a brick with an item stays shown under the
    // item's "canmoveB_" name. Both crumble. A revealed power-up is hidden without crumbling, and
    // a gate that is already revealed does not change at all.
    const Case cases[] = {
        {"nomoveB_brick", "nomoveB_brick", false, "Main_resource", 46, true},
        {"nomoveB_brick-di_nhanh", "canmoveB_di_nhanh", true, "chara_item_edit_1", 2, true},
        {"nomoveB_brick-di_xuyen", "canmoveB_di_xuyen", true, "chara_item_edit_1", 17, true},
        {"nomoveB_brick-them_bom", "canmoveB_them_bom", true, "chara_item_edit_1", 1, true},
        {"nomoveB_brick-bom_dai", "canmoveB_bom_dai", true, "chara_item_edit_1", 0, true},
        {"nomoveB_brick-them_mang", "canmoveB_them_mang", true, "chara_item_edit_1", 3, true},
        {"nomoveB_brick-GATE", "nomoveB_brick-GATE-FINISH", true, "Main_resource", 71, true},
        {"nomoveB_brick-GATE-FINISH", "nomoveB_brick-GATE-FINISH", true, nullptr, 0, false},
        {"GATE-FINISH", "GATE-FINISH", true, nullptr, 0, false},
        {"canmoveB_bom_dai", "canmoveB_bom_dai", false, "Main_resource", 46, false},
    };
    int col = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases sit two columns apart, so neighbours do not touch. The first seven use columns 3
        // to 15; the eighth would land on 17, so the field is reset and it starts again at 3.
        col += 2;
        if (col > 15) {
            SetUp();
            col = 3;
        }
        GameObject& brick = make_brick(col, 7, c.name);
        step(1);
        // Crumble effects of earlier cases may still be alive, so only the difference made by this
        // flame is compared.
        const std::size_t crumbles_before = named("brick_anim").size();
        const std::string sheet_before = brick.sprite()->sheet;
        flame_on(col, 7);
        EXPECT_EQ(brick.name(), c.becomes);
        EXPECT_EQ(brick.active_self(), c.shown);
        if (c.sheet) {
            EXPECT_EQ(brick.sprite()->sheet, c.sheet);
            EXPECT_EQ(brick.sprite()->index, c.sprite);
        } else {
            EXPECT_EQ(brick.sprite()->sheet, sheet_before);
        }
        EXPECT_EQ(brick.local_scale, (Vec3{6, 6, 1}));
        EXPECT_EQ(named("brick_anim").size(), crumbles_before + (c.crumbles ? 1 : 0));
    }
}

TEST_F(BrickTest, TheCrumbleEffectGoesAfter0_36Seconds) {
    make_brick(5, 7, tile::brick);
    flame_on(5, 7);
    ASSERT_EQ(named("brick_anim").size(), 1u);
    // Counting the step inside flame_on, the effect is about 0.32 s old after this run and about
    // 0.42 s after the next, either side of its 0.36 s.
    run(0.3f);
    EXPECT_EQ(named("brick_anim").size(), 1u);
    run(0.1f);
    EXPECT_EQ(named("brick_anim").size(), 0u);
}

TEST_F(BrickTest, ARevealedPowerUpBurnsInASecondBlast) {
    GameObject& brick = make_brick(5, 7, "nomoveB_brick-them_bom");
    flame_on(5, 7);
    // These must hold first: the second flame proves something only if the first left the power-up
    // shown.
    ASSERT_EQ(brick.name(), "canmoveB_them_bom");
    ASSERT_TRUE(brick.active_self());
    flame_on(5, 7);
    EXPECT_FALSE(brick.active_self());
    EXPECT_EQ(brick.name(), "canmoveB_them_bom");
    EXPECT_EQ(brick.sprite()->index, 46);
}

TEST_F(BrickTest, TheBomberTakesAPowerUpOnce) {
    struct Case {
        const char* word;
        float stored_speed;
        int stored_bom_dai;
        int stored_bom_max;
        float speed_gain;
        float speed_after;
        int bom_dai_after;
        int bom_max_after;
    };
    // Stored speed grows by 0.5 up to 7.5 and bom_dai by 1 up to 5; at the limit the item is still
    // used up but gives nothing. bom_max goes from 9 to 10 without a stop.
    const Case cases[] = {
        {"di_nhanh", 3.0f, 1, 2, 0.5f, 3.5f, 1, 2},  // 2.52 becomes 3.02
        {"di_nhanh", 7.0f, 1, 2, 0.5f, 7.5f, 1, 2},  // the ninth step
        {"di_nhanh", 7.5f, 1, 2, 0.0f, 7.5f, 1, 2},  // no further gain
        {"bom_dai", 3.0f, 4, 2, 0.0f, 3.0f, 5, 2},
        {"bom_dai", 3.0f, 5, 2, 0.0f, 3.0f, 5, 2},
        {"them_bom", 3.0f, 1, 2, 0.0f, 3.0f, 1, 3},
        {"them_bom", 3.0f, 1, 9, 0.0f, 3.0f, 1, 10},  // no upper limit
    };
    int col = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.word << " " << c.stored_speed << " " << c.stored_bom_dai);
        col += 2;
        // The stored values and the manager's copies are set alike, so that afterwards both can be
        // compared with the same expected number.
        prefs().set_real("speed", c.stored_speed);
        prefs().set_int("bom_dai", c.stored_bom_dai);
        prefs().set_int("bom_max", c.stored_bom_max);
        manager().bom_dai = c.stored_bom_dai;
        manager().bom_max = c.stored_bom_max;
        GameObject& item = make_brick(col, 7, std::string("canmoveB_") + c.word);
        // The bomber's own speed is not the stored one and is not reset between cases, so only its
        // gain is checked. It goes from 2.52 to 3.02 in the first case, while the stored value
        // goes from 3 to 3.5.
        const float speed_before = player().speed;
        place_player(float(col), 7);
        step(1);
        EXPECT_FALSE(item.active_self());
        EXPECT_EQ(item.sprite()->index, 46);
        // A taken power-up keeps its name; only the hidden state shows that it is gone.
        EXPECT_EQ(item.name(), std::string("canmoveB_") + c.word);
        EXPECT_FLOAT_EQ(player().speed, speed_before + c.speed_gain);
        EXPECT_FLOAT_EQ(prefs().get_real("speed"), c.speed_after);
        EXPECT_EQ(prefs().get_int("bom_dai"), c.bom_dai_after);
        EXPECT_EQ(prefs().get_int("bom_max"), c.bom_max_after);
        EXPECT_EQ(manager().bom_dai, c.bom_dai_after);
        EXPECT_EQ(manager().bom_max, c.bom_max_after);
        EXPECT_TRUE(engine.log().contains("col player"));
        // Moves the bomber away, so that the next item is not touched before its case has read the
        // speed.
        place_player(1, 1);
        step(1);
    }
    EXPECT_TRUE(engine.log().contains("brick speed 3.5"));
    EXPECT_TRUE(engine.log().contains("brick speed 7.5"));
}

TEST_F(BrickTest, ExtraLifeAndWalkThrough) {
    // The two counts start apart, at 2 and 4, to show that each is raised by one on its own.
    // Copying one to the other could not give 3 and 5. The label follows the session's count.
    session->life_left = 2;
    prefs().set_int("life_left", 4);
    make_brick(3, 7, "canmoveB_them_mang");
    place_player(3, 7);
    step(1);
    EXPECT_EQ(session->life_left, 3);
    EXPECT_EQ(prefs().get_int("life_left"), 5);
    EXPECT_EQ(manager().life_remain_txt->text()->text, "Left 3");

    make_brick(5, 7, "canmoveB_di_xuyen");
    place_player(5, 7);
    step(1);
    EXPECT_EQ(prefs().get_int("di_xuyen"), 1);
    // Walking through bricks takes effect on the bomber at once, besides being stored as a
    // preference.
    EXPECT_EQ(player().di_xuyen, 1);
    EXPECT_EQ(player().di_xuyen_store, 1);
}

TEST_F(BrickTest, EnemiesAndPlainBricksTakeNothing) {
    GameObject& item = make_brick(5, 7, "canmoveB_them_bom");
    // The enemy is put right on the item's cell, so the item stays because of who touches it, not
    // for lack of contact.
    engine.instantiate("Prefab_all/enemy0_bomber", Vec3{5, 7, 0}, 0.0f);
    step(2);
    EXPECT_TRUE(item.active_self());
    GameObject& plain = make_brick(7, 7, tile::brick);
    place_player(7, 7);
    step(1);
    EXPECT_TRUE(plain.active_self());
    EXPECT_EQ(plain.name(), tile::brick);
}

TEST_F(BrickTest, AFlameOnTheRevealedGateLeavesItClosedAndSolid) {
    GameObject& gate = make_brick(5, 7, tile::gate);
    flame_on(5, 7);
    ASSERT_EQ(gate.name(), tile::gate_closed);
    // Waits until the first flame has burnt out, so the second one is a separate hit on the gate
    // that is now revealed.
    run(0.6f);
    flame_on(5, 7);
    EXPECT_EQ(gate.name(), tile::gate_closed);
    EXPECT_TRUE(gate.active_self());
    EXPECT_FALSE(tile::bomber_may_enter(&gate, false));
}

}  // namespace
}  // namespace kb::bomber::testing
