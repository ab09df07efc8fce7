/*
 * Follows a reward offer from being shown, through accepting or declining, to the payout. The
 * offer shows and hides a board and its backdrop, while the advert's state lives in three flags
 * that reach it through a RewardDesk. Accepting only raises the request; the payout is a separate
 * step that waits for the paid flag.
 */
#include "kit/reward_offer.h"

#include <gtest/gtest.h>

#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

class RewardOfferTest : public ::testing::Test {
  protected:
    RewardOfferTest() {
        board.set_active(false);
        dim.set_active(false);
    }
    // The desk refers to the fixture's flags, so a temporary one is enough for a test to see what
    // accept and take_payout write.
    RewardDesk desk() { return {ready, requested, paid}; }

    Engine engine;
    // Members are built in the order declared: the engine has to come before the objects made in
    // it, and those before the offer that points to them.
    GameObject& board = make_rect(engine, "offer", nullptr, {}, {100.0f, 100.0f});
    GameObject& dim = make_rect(engine, "dim", nullptr, {}, {100.0f, 100.0f});
    RewardOffer offer{&board, &dim};
    bool ready = true;
    bool requested = false;
    bool paid = false;
};

TEST_F(RewardOfferTest, IsMadeOnlyWhenAnAdvertIsReady) {
    EXPECT_FALSE(offer.offer(false));
    EXPECT_FALSE(board.active_self());
    EXPECT_FALSE(dim.active_self());

    EXPECT_TRUE(offer.offer(true));
    EXPECT_TRUE(board.active_self());
    EXPECT_TRUE(dim.active_self());
}

TEST_F(RewardOfferTest, TakingItAsksForTheAdvertAndDecliningDoesNot) {
    offer.offer(true);
    offer.close();
    EXPECT_FALSE(board.active_self());
    EXPECT_FALSE(dim.active_self());
    EXPECT_FALSE(requested);

    offer.offer(true);
    offer.accept(desk());
    EXPECT_FALSE(board.active_self());
    EXPECT_FALSE(dim.active_self());
    EXPECT_TRUE(requested);
}

TEST_F(RewardOfferTest, APayoutIsTakenOnce) {
    EXPECT_FALSE(RewardOffer::take_payout(desk()));
    paid = true;
    EXPECT_TRUE(RewardOffer::take_payout(desk()));
    EXPECT_FALSE(paid);
    // The call before cleared the flag, so one payment cannot be collected twice.
    EXPECT_FALSE(RewardOffer::take_payout(desk()));
}

TEST_F(RewardOfferTest, AnOfferWithoutBackdropOrBoardIsSafe) {
    const RewardOffer bare{&board};
    EXPECT_TRUE(bare.offer(true));
    EXPECT_TRUE(board.active_self());
    bare.accept(desk());
    EXPECT_FALSE(board.active_self());
    const RewardOffer none{};
    // The answer follows the advert being ready, not whether there was a board to show.
    EXPECT_TRUE(none.offer(true));
    none.close();
}

}  // namespace
}  // namespace kb::kit
