/*
 * Drives the outgoing event queues of the two players by hand, without a network: events are
 * added, begin() takes them as one numbered batch, and end() reports how its write went. While a
 * batch is out, wants_send() stays false and new events collect behind it. After end(true) those
 * events form the next batch; after end(false) the old batch goes first again, with its text and
 * number unchanged.
 */
#include "battle/exchange/event_queues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb::battle {
namespace {

TEST(EventQueuesTest, Player1BatchTakesThePendingEvents) {
    Player1EventQueue q;
    EXPECT_FALSE(q.wants_send());
    q.add_bomb("+enable-3-5");
    q.add_brick("+disable-4-5");
    q.add_enemy("+ene_ani-6.5-3-2");
    q.add_shake();
    EXPECT_TRUE(q.wait_send_ani_status);
    EXPECT_TRUE(q.wants_send());
    const EventBatch& b = q.begin(7);
    // The bom, brick and enemy words are written even with no items, as the batch numbered 8 below
    // shows, while "#chaos+1" appears only after add_shake().
    EXPECT_EQ(b.text, "#bom+enable-3-5\n#brick+disable-4-5\n#enemy+ene_ani-6.5-3-2#chaos+1");
    EXPECT_EQ(b.number, 7u);
    EXPECT_FALSE(q.wait_send_ani_status);
    EXPECT_TRUE(q.content_bomb.empty() && q.content_brick_ani.empty() && q.content_enemy_ani.empty() &&
                q.content_chaos.empty());
    q.add_bomb("+enable-1-1");
    EXPECT_FALSE(q.wants_send()) << "one write at a time";
    q.end(true);
    EXPECT_TRUE(q.wants_send()) << "what came meanwhile goes next";
    EXPECT_EQ(q.begin(8).text, "#bom+enable-1-1\n#brick\n#enemy");
    q.end(true);
    EXPECT_FALSE(q.wants_send());
    EXPECT_FALSE(q.held().batch());
}

TEST(EventQueuesTest, Player1FailedBatchGoesOutAgainAtOnceBeforeNewerEvents) {
    Player1EventQueue q;
    std::vector<EventBatch> sent;
    q.add_bomb("+enable-3-5");
    sent.push_back(q.begin(1));
    // Newer events arrive while the write is out, a shake among them.
    q.add_brick("+disable-4-5");
    q.add_shake();
    q.end(false);
    ASSERT_TRUE(q.wants_send()) << "no new event is needed for the batch to go again";
    EXPECT_TRUE(q.resending());
    // The 0 is there to be ignored: a repeat keeps the number 1 from its first begin(), so a 0 in
    // sent[1] or sent[2] would show that the batch had been renumbered.
    sent.push_back(q.begin(0));
    // A repeat leaves the flag set because the brick and the shake are not in its text; they go
    // out only in the batch numbered 2.
    EXPECT_TRUE(q.wait_send_ani_status) << "the newer events ask for the following write";
    q.end(false);  // fails once more
    sent.push_back(q.begin(0));
    q.end(true);
    ASSERT_TRUE(q.wants_send());
    sent.push_back(q.begin(2));
    q.end(true);
    EXPECT_FALSE(q.wants_send());

    ASSERT_EQ(sent.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[static_cast<std::size_t>(i)].text, "#bom+enable-3-5\n#brick\n#enemy") << i;
        EXPECT_EQ(sent[static_cast<std::size_t>(i)].number, 1u) << "a repeat keeps its number";
    }
    EXPECT_EQ(sent[3].text, "#bom\n#brick+disable-4-5\n#enemy#chaos+1") << "the shake marker survived";
    EXPECT_EQ(sent[3].number, 2u);
}

TEST(EventQueuesTest, Player1ShakeOfAFailedBatchIsNotLost) {
    Player1EventQueue q;
    q.add_shake();
    EXPECT_EQ(q.begin(1).text, "#bom\n#brick\n#enemy#chaos+1");
    // The shake has to come back from the failed batch itself, since no second add_shake()
    // follows.
    q.end(false);
    EXPECT_EQ(q.begin(0).text, "#bom\n#brick\n#enemy#chaos+1");
    q.end(true);
    EXPECT_FALSE(q.wants_send());
}

TEST(EventQueuesTest, Player2FailedBatchGoesOutAgainAtOnceBeforeNewerEvents) {
    Player2EventQueue q;
    q.add("+15-9");
    EXPECT_TRUE(q.dat_bom_status);
    EventBatch first = q.begin(1);
    // Player 2's batch is the bare items, with no section words around them.
    EXPECT_EQ(first.text, "+15-9");
    EXPECT_FALSE(q.dat_bom_status);
    EXPECT_TRUE(q.content_bomb.empty());
    q.add("+chaos");
    q.end(false);
    ASSERT_TRUE(q.wants_send());
    EventBatch again = q.begin(0);
    EXPECT_EQ(again.text, "+15-9");
    EXPECT_EQ(again.number, 1u);
    q.end(true);
    ASSERT_TRUE(q.wants_send());
    EventBatch next = q.begin(2);
    EXPECT_EQ(next.text, "+chaos");
    EXPECT_EQ(next.number, 2u);
    q.end(true);
    EXPECT_FALSE(q.wants_send());
}

}  // namespace
}  // namespace kb::battle
