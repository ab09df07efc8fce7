// When a device writes its state: on a change, and at least once a second while nothing changes.
#include <gtest/gtest.h>

#include "battle/exchange/state_writes.h"

namespace kb::battle {
namespace {

TEST(StateWritesTest, ChangesGoAtOnceAndAnUnchangedStateOnceASecond) {
    StateWrites writes;
    EXPECT_TRUE(writes.due("a", 0.0)) << "the first one";
    writes.started("a", 0.0);
    writes.ended(true);
    struct Case {
        const char* key;
        double now;
        bool due;
    } cases[] = {
        {"a", 0.5, false}, {"a", 0.99, false}, {"b", 0.5, true}, {"a", 1.0, true}, {"a", -1.0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(writes.due(c.key, c.now), c.due) << c.key << " at " << c.now;
}

TEST(StateWritesTest, AFailedWriteIsDueAgainAtOnce) {
    StateWrites writes;
    writes.started("a", 0.0);
    EXPECT_FALSE(writes.due("a", 0.1)) << "in flight";
    writes.ended(false);
    EXPECT_TRUE(writes.due("a", 0.1));
}

}  // namespace
}  // namespace kb::battle
