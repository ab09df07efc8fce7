// The battle store's behaviour, run against every store from one table of tests.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "battle_prefixes.h"
#include "battle_store_fixture.h"
#include "memory_store.h"
#include "redis_store.h"
#include "support/redis_cluster.h"
#include "support/redis_process.h"

namespace kb::server {
namespace {

using test::StoreTest;

const std::string kDeviceA = "device-a";
const std::string kDeviceB = "device-b";

TEST_P(StoreTest, WriteOverAppendReadAndEmptyActOnTheNamedFileOnly) {
    // ani and other share suffix 3 but belong to battles 1 and 2, so a store that looked at the
    // suffix alone would mix their texts.
    DataFile pos = file(2), ani = file(3), other = file(3, 2);
    EXPECT_EQ(read(pos), "") << "an absent file reads as empty";
    ASSERT_EQ(store->write_over(pos, "#pl1+3+1+r+3.2"), StoreStatus::ok);
    ASSERT_EQ(store->write_over(pos, "#pl1+4+1+no+3.2"), StoreStatus::ok);
    EXPECT_EQ(read(pos), "#pl1+4+1+no+3.2");
    ASSERT_EQ(store->append(ani, "#bom+enable-3-5", std::nullopt), StoreStatus::ok);
    ASSERT_EQ(store->append(ani, "\n#brick+disable-4-5", std::nullopt), StoreStatus::ok);
    ASSERT_EQ(store->append(other, "elsewhere", std::nullopt), StoreStatus::ok);
    EXPECT_EQ(read(ani), "#bom+enable-3-5\n#brick+disable-4-5") << "a plain read leaves the text";
    EXPECT_EQ(take(ani), "#bom+enable-3-5\n#brick+disable-4-5");
    // The second take proves that the first one emptied the file as well as reading it.
    EXPECT_EQ(take(ani), "");
    EXPECT_EQ(read(other), "elsewhere");

    // The list spans two battles and includes file(5), which was not written: emptying an absent
    // file must succeed too.
    std::vector<DataFile> four = {file(4), file(5), pos, other};
    ASSERT_EQ(store->write_over(file(4), "#pl2+15+8.75+d+3.2"), StoreStatus::ok);
    ASSERT_EQ(store->empty(four), StoreStatus::ok);
    for (const DataFile& f : four)
        EXPECT_EQ(read(f), "") << f.name();
}

// Eight appenders and eight readers on one file, 10,000 operations each: every appended piece is read
// exactly once, and each appender's pieces come out in the order they went in.
TEST_P(StoreTest, ReadThenEmptyUnderConcurrentAppendersLosesAndRepeatsNothing) {
    constexpr int kThreads = 8;
    constexpr int kOperations = 10'000;
    DataFile target = file(3);
    // The worker threads only raise this flag, and the main thread asserts on it after joining
    // them. A fatal assertion inside a worker would merely leave that worker's lambda.
    std::atomic<bool> failed{false};
    std::vector<std::string> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kOperations; ++i) {
                // Appended: GCC 12 at -O3 misreads "+" + ... as an overlapping copy.
                std::string piece = "+";
                piece.append(std::to_string(t)).append("-").append(std::to_string(i));
                if (store->append(target, piece, std::nullopt) != StoreStatus::ok)
                    failed = true;
            }
        });
        // Half the readers acknowledge every reply, as our client does; the others read plainly.
        threads.emplace_back([&, t] {
            std::uint64_t ack = 0;
            for (int i = 0; i < kOperations; ++i) {
                ReadReply reply;
                std::optional<Numbered> numbered;
                // Odd values of t read with a device name of their own, so no two readers share a
                // sequence of numbers; even values pass nullopt.
                if (t % 2)
                    numbered = Numbered{"reader-" + std::to_string(t), ack};
                if (store->read_then_empty(target, numbered, reply) != StoreStatus::ok)
                    failed = true;
                // Sending this number with the next request tells the store that the reply
                // arrived. If ack stayed at 0, the store would hand out the same text again and
                // the check for repeats below would fail.
                ack = reply.seq;
                // Each reader adds only to its own string, and the vector is not resized until the
                // threads have been joined, so no lock is needed.
                taken[static_cast<std::size_t>(t)] += reply.text;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_FALSE(failed);
    // The readers may finish while appenders are still at work, so this last read collects what is
    // left in the file. It counts as a ninth reader in the checks below.
    taken.push_back(take(target));

    // Each reader sees a writer's pieces in the order written; all readers together see each piece once.
    std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kOperations, false));
    std::size_t pieces = 0;
    for (const std::string& text : taken) {
        // Started afresh for each reader's text, because order is promised only within what one
        // reader received, not between readers.
        std::vector<int> next(kThreads, 0);
        for (std::size_t at = text.find('+'); at != std::string::npos;) {
            std::size_t end = text.find('+', at + 1);
            // In "+3-17+0-4" the first piece has at = 0 and end = 5, so four characters, "3-17",
            // are cut out: writer 3, number 17. The last piece has no following '+' and runs to
            // the end of the text.
            std::string piece =
                text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            at = end;
            auto writer = static_cast<std::size_t>(std::stoi(piece.substr(0, piece.find('-'))));
            int number = std::stoi(piece.substr(piece.find('-') + 1));
            // Gaps are allowed, since other readers took the missing pieces. After 5 a reader may
            // see 9, which sets next to 10; a 7 after that fails.
            ASSERT_GE(number, next[writer]) << "out of order: " << piece;
            next[writer] = number + 1;
            ASSERT_FALSE(seen[writer][static_cast<std::size_t>(number)]) << "repeated: " << piece;
            seen[writer][static_cast<std::size_t>(number)] = true;
            ++pieces;
        }
    }
    // No piece was seen twice, so reaching 8 * 10,000 = 80,000 also proves that none is missing.
    EXPECT_EQ(pieces, static_cast<std::size_t>(kThreads * kOperations)) << "lost pieces";
}

// A reply lost on the way comes again with the next request that acknowledges an older number, followed by
// what was appended since; nothing is lost or doubled.
TEST_P(StoreTest, AcknowledgedReadsRepeatALostReplyAndNothingElse) {
    DataFile bom = file(5);
    store->append(bom, "+1-1", std::nullopt);
    // Acknowledging 0 means that no reply has arrived yet. The store hands over the text under
    // number 1 and must keep a copy until that number is acknowledged.
    ReadReply first = take_acked(bom, kDeviceA, 0);
    EXPECT_EQ(first.text, "+1-1");
    EXPECT_EQ(first.seq, 1u);

    store->append(bom, "+2-2", std::nullopt);
    ReadReply again = take_acked(bom, kDeviceA, 0);  // the reply numbered 1 never arrived
    EXPECT_EQ(again.text, "+1-1+2-2");
    EXPECT_GT(again.seq, first.seq);

    // Nothing was appended since the last reply, so this text can come only from the copy the
    // store kept, which now holds both pieces.
    ReadReply lost_twice = take_acked(bom, kDeviceA, 0);
    EXPECT_EQ(lost_twice.text, "+1-1+2-2");

    store->append(bom, "+chaos", std::nullopt);
    // This acknowledges the latest reply, so the kept "+1-1+2-2" is dropped and only the new piece
    // comes back.
    ReadReply next = take_acked(bom, kDeviceA, lost_twice.seq);
    EXPECT_EQ(next.text, "+chaos") << "acknowledged text is let go";
    EXPECT_EQ(take_acked(bom, kDeviceA, next.seq).text, "");

    // Another device's numbers are its own; a plain read ignores them.
    store->append(bom, "+3-3", std::nullopt);
    // Device B has acknowledged nothing, yet it gets only "+3-3": the earlier pieces were handed
    // to device A and are not repeated to others. This read also takes "+3-3" out of the file,
    // which is why A finds nothing next.
    EXPECT_EQ(take_acked(bom, kDeviceB, 0).text, "+3-3");
    EXPECT_EQ(take_acked(bom, kDeviceA, next.seq).text, "") << "device A already had its reply acknowledged";
}

TEST_P(StoreTest, NumberedAppendsTakeEachBatchOnce) {
    DataFile ani = file(3);
    auto batch = [](const std::string& device, std::uint64_t n) {
        return std::optional<Numbered>({device, n});
    };
    EXPECT_EQ(store->append(ani, "#bom+enable-0-0", batch(kDeviceA, 0)), StoreStatus::ok)
        << "numbers may start at 0";
    // A repeat is answered ok although nothing is added, so a client that lost the first answer
    // can simply send the batch again.
    EXPECT_EQ(store->append(ani, "#bom+enable-0-0", batch(kDeviceA, 0)), StoreStatus::ok) << "a repeat";
    EXPECT_EQ(store->append(ani, "#bom+enable-1-1", batch(kDeviceA, 1)), StoreStatus::ok);
    EXPECT_EQ(store->append(ani, "#bom+enable-1-1", batch(kDeviceA, 1)), StoreStatus::ok) << "a repeat";
    EXPECT_EQ(store->append(ani, "#bom+enable-2-2", batch(kDeviceA, 2)), StoreStatus::ok);
    // Batch 2 is already in, so comparing with numbers at or below the latest is needed; a store
    // that remembered only an exact match with the last number would add this one again.
    EXPECT_EQ(store->append(ani, "#bom+enable-1-1", batch(kDeviceA, 1)), StoreStatus::ok) << "a late repeat";
    // Device A has already reached 2, but that must not make device B's number 1 look old.
    EXPECT_EQ(store->append(ani, "#bom+enable-9-9", batch(kDeviceB, 1)), StoreStatus::ok)
        << "its own numbers";
    EXPECT_EQ(store->append(ani, "#x", std::nullopt), StoreStatus::ok);
    EXPECT_EQ(store->append(ani, "#x", std::nullopt), StoreStatus::ok) << "unnumbered appends always append";
    // Nine appends went in and six pieces come out: the three repeats left no trace, while both
    // unnumbered "#x" pieces are there.
    EXPECT_EQ(take(ani), "#bom+enable-0-0#bom+enable-1-1#bom+enable-2-2#bom+enable-9-9#x#x");
}

// A write-over and an emptying start the file's numbers afresh, as the client's do.
TEST_P(StoreTest, WriteOverAndEmptyRestartTheNumbers) {
    DataFile ani = file(3), gen = file(0);
    store->append(ani, "old", std::optional<Numbered>({kDeviceA, 5}));
    // Device B leaves this reply unacknowledged, so the store is still keeping "old" for it when
    // the file is emptied.
    ReadReply kept = take_acked(ani, kDeviceB, 0);
    EXPECT_EQ(kept.text, "old");
    std::vector<DataFile> files = {ani};
    store->empty(files);
    // Number 1 is below the 5 taken earlier and would be dropped as a repeat if the emptying had
    // not cleared the append numbers.
    EXPECT_EQ(store->append(ani, "new", std::optional<Numbered>({kDeviceA, 1})), StoreStatus::ok);
    EXPECT_EQ(take_acked(ani, kDeviceB, 0).text, "new") << "the old kept reply went with the emptying";

    // Player 2 polls the map file before it is written; its numbers from those polls still work after.
    ReadReply poll = take_acked(gen, kDeviceB, 0);
    // Acknowledging the empty first poll moves device B's number on, so the map is later requested
    // with a number gained before the file was written.
    poll = take_acked(gen, kDeviceB, poll.seq);
    store->write_over(gen, "#lv+3#brick");
    ReadReply map = take_acked(gen, kDeviceB, poll.seq);
    EXPECT_EQ(map.text, "#lv+3#brick");
    // The same acknowledgement as before says that the map reply did not arrive, so the whole map
    // must come again.
    EXPECT_EQ(take_acked(gen, kDeviceB, poll.seq).text, "#lv+3#brick") << "the map reply was lost";
    // One past map.seq, because the map went out a second time after that reply; the kept map is
    // then let go.
    EXPECT_EQ(take_acked(gen, kDeviceB, map.seq + 1).text, "");
}

TEST_P(StoreTest, AnAppendPastTheLimitIsRefusedWhole) {
    DataFile bom = file(5);
    ASSERT_EQ(store->append(bom, std::string(limits.max_file_bytes - 10, 'x'), std::nullopt),
              StoreStatus::ok);
    // The file holds the limit less 10 bytes, so 11 more would end one byte over. The append is
    // refused as a whole, with no part of it written.
    EXPECT_EQ(store->append(bom, std::string(11, 'y'), std::optional<Numbered>({kDeviceA, 1})),
              StoreStatus::too_large);
    // Ten bytes fill the file exactly to its limit, which is allowed. The number 1 is used again
    // on purpose: had the refusal recorded it, this append would count as a repeat and the z's
    // would be missing from the read below.
    EXPECT_EQ(store->append(bom, std::string(10, 'z'), std::optional<Numbered>({kDeviceA, 1})),
              StoreStatus::ok)
        << "the refused batch was not taken";
    EXPECT_EQ(read(bom), std::string(limits.max_file_bytes - 10, 'x') + std::string(10, 'z'));
    EXPECT_EQ(take(bom).size(), limits.max_file_bytes);
    EXPECT_EQ(store->append(bom, "+1-1", std::nullopt), StoreStatus::ok) << "room again once read";
}

// Readers that never acknowledge keep their replies: all of them together count toward the file's limit.
TEST_P(StoreTest, RepliesKeptForEveryReaderCountTowardTheLimit) {
    DataFile bom = file(5);
    const std::size_t part = limits.max_file_bytes / 4;
    for (int reader = 0; reader < 3; ++reader) {
        ASSERT_EQ(store->append(bom, std::string(part, 'x'), std::nullopt), StoreStatus::ok) << reader;
        EXPECT_EQ(take_acked(bom, "reader-" + std::to_string(reader), 0).text.size(), part);
    }
    ASSERT_EQ(store->append(bom, std::string(part, 'y'), std::nullopt), StoreStatus::ok);
    EXPECT_EQ(store->append(bom, "z", std::nullopt), StoreStatus::too_large)
        << "three kept replies and the text fill the file";
    EXPECT_EQ(take_acked(bom, "reader-0", 1).text.size(), part)
        << "reader 0 acknowledges its reply and takes the text";
    EXPECT_EQ(store->append(bom, "z", std::nullopt), StoreStatus::ok) << "its acknowledged reply is let go";
}

TEST_P(StoreTest, ABattleUntouchedForTenMinutesIsForgotten) {
    DataFile pos = file(2), other = file(2, 4);
    store->write_over(pos, "#pl1+1+1+no+3");
    store->write_over(other, "#pl1+2+2+no+3");
    // One second short of the limit. Only pos is read here, because reading other would touch its
    // battle too and keep it alive.
    advance(limits.forget_after - 1000);
    EXPECT_EQ(read(pos), "#pl1+1+1+no+3") << "still there, and touched";
    advance(limits.forget_after - 1000);
    // Just under the limit has passed since the last read of pos, but nearly twice the limit since
    // it was written. It survives only because that read counted as a touch.
    EXPECT_EQ(read(pos), "#pl1+1+1+no+3");
    EXPECT_EQ(read(other), "") << "untouched for ten minutes";
}

// --- The slot machine of the two joining scripts.

TEST_P(StoreTest, FirstPressWaitsAndTheNextDeviceJoinsWithTheSamePrefix) {
    EXPECT_EQ(slot_text(4), "");
    std::string wait = press(4, kDeviceA, "P4");
    EXPECT_EQ(wait, "wait+P4");
    EXPECT_FALSE(slot_text(4).empty()) << "occupied while a player waits";
    EXPECT_EQ(slot_text(4).find("P4"), std::string::npos) << "the slot never shows the prefix";
    EXPECT_EQ(poll(4, kDeviceA), "wait");
    EXPECT_EQ(poll(4, kDeviceB), "") << "a device that waits nowhere";
    EXPECT_EQ(slot_text(1), "") << "other slots stay free";

    // The second device brings a prefix of its own, which is ignored: both players must use the
    // first one's prefix to share the same files.
    EXPECT_EQ(press(4, kDeviceB, "unused"), "join+P4");
    EXPECT_EQ(slot_text(4), "") << "free again once joined";
    EXPECT_EQ(poll(4, kDeviceA), "join");
    EXPECT_EQ(poll(4, kDeviceA), "join") << "stays true once given";

    // A third device starts a new battle in the freed slot; the first pair's answers stay theirs.
    EXPECT_EQ(press(4, "device-c", "P4b"), "wait+P4b");
    EXPECT_EQ(poll(4, kDeviceA), "join");
    // device-c is waiting in the slot with P4b, yet B gets its earlier answer again instead of
    // joining that new battle.
    EXPECT_EQ(press(4, kDeviceB, "unused"), "join+P4");
}

TEST_P(StoreTest, ARetriedJoinGetsTheSameRoleAndPrefix) {
    std::string first = press(2, kDeviceA, "P2");
    // Device A has not polled since its first press, so this press is taken as a retry and not as
    // a Cancel.
    EXPECT_EQ(press(2, kDeviceA, "other"), first) << "the reply was lost before it could poll";
    std::string join = press(2, kDeviceB, "unused");
    EXPECT_EQ(join, "join+P2");
    EXPECT_EQ(press(2, kDeviceB, "unused"), join);
    // The slot is already free at this point. Handled as a new press, this would open a second
    // battle and part A from player 2.
    EXPECT_EQ(press(2, kDeviceA, "unused"), first) << "player 1 retrying after player 2 came";
    EXPECT_EQ(poll(2, kDeviceA), "join");
}

// Once a player has begun its match, its next press on the slot is a new one (a quick rematch from the
// lobby).
TEST_P(StoreTest, APlayerWhoBeganItsMatchPressesAnew) {
    press(8, kDeviceA, "P8");
    poll(8, kDeviceA);
    press(8, kDeviceB, "unused");
    // Settling takes effect only when slot, prefix and device all fit the player's match. With the
    // wrong prefix B's answer is kept, as the next press shows.
    ASSERT_EQ(store->slot_settle(8, "other", kDeviceB), StoreStatus::ok);
    EXPECT_EQ(press(8, kDeviceB, "unused"), "join+P8") << "another battle's files settle nothing";
    ASSERT_EQ(store->slot_settle(8, "P8", kDeviceB), StoreStatus::ok);
    // B's old answer is gone and the slot is free, so B becomes the waiting player of a new battle
    // under its own prefix.
    EXPECT_EQ(press(8, kDeviceB, "P8b"), "wait+P8b");
    // B now waits in this slot, but A's answer from the first match is not settled, so A is
    // neither joined to B nor taken to cancel anything.
    EXPECT_EQ(press(8, kDeviceA, "unused"), "wait+P8") << "A has not begun yet: still its first answer";
    ASSERT_EQ(store->slot_settle(8, "P8", kDeviceA), StoreStatus::ok);
    EXPECT_EQ(press(8, kDeviceA, "unused"), "join+P8b") << "A joins B's new battle";
}

TEST_P(StoreTest, CancelFreesTheSlotAndALateCancelChangesNothing) {
    press(6, kDeviceA, "P6");
    // The poll matters: it shows that A knows it is waiting, so its next press means Cancel.
    // Without it the press would be a retry and the slot would stay taken.
    EXPECT_EQ(poll(6, kDeviceA), "wait");
    press(6, kDeviceA, "unused");  // Cancel
    EXPECT_EQ(slot_text(6), "");
    EXPECT_EQ(press(6, kDeviceB, "P6b"), "wait+P6b") << "B finds the battle free";

    // A Cancel that arrives after the battle started.
    EXPECT_EQ(poll(6, kDeviceB), "wait");
    press(6, kDeviceA, "unused");  // A joins B's battle...
    // B has polled and presses again, which would be a Cancel if it were still waiting. Since A
    // has joined, the press must change nothing, or A would be left alone in the battle.
    press(6, kDeviceB, "unused");  // ...while B's Cancel is on its way
    EXPECT_EQ(poll(6, kDeviceB), "join");
    EXPECT_EQ(slot_text(6), "");
    EXPECT_EQ(press(6, kDeviceA, "unused"), "join+P6b") << "A keeps its role";
}

TEST_P(StoreTest, AWaitingPlayerWhoStopsPollingIsDropped) {
    press(9, kDeviceA, "P9");
    advance(limits.wait_timeout - 1000);
    // This poll restarts the waiting time. Without it the two advances would add up to twice the
    // timeout less two seconds, and A would be dropped.
    EXPECT_EQ(poll(9, kDeviceA), "wait");
    advance(limits.wait_timeout - 1000);
    // Looks at the slot instead of polling, because a poll would renew the wait and spoil the next
    // step.
    EXPECT_FALSE(slot_text(9).empty()) << "polling keeps it waiting";
    // 1000 - 1001 leaves A silent for one millisecond more than the timeout since its last poll.
    advance(1001);
    EXPECT_EQ(slot_text(9), "") << "silent for the whole timeout";
    EXPECT_EQ(press(9, kDeviceB, "P9b"), "wait+P9b") << "B does not join a ghost";
}

// Polls without an id are answered for whoever waits, but cannot keep alive a waiter that gave an id.
TEST_P(StoreTest, AnonymousPollsDoNotKeepAnIdentifiedWaiter) {
    press(8, kDeviceA, "P8");
    for (int i = 0; i < 3; ++i) {
        advance(limits.wait_timeout / 2);
        EXPECT_EQ(poll(8, ""), i < 1 ? "wait" : "") << i;
    }
    EXPECT_EQ(slot_text(8), "") << "A fell silent: the slot is free although someone polled";
    EXPECT_EQ(press(8, kDeviceB, "P8b"), "wait+P8b");
}

// The store remembers who joined a battle as which player, when both gave an id.
TEST_P(StoreTest, AJoinWithIdsRemembersTheRoles) {
    press(2, kDeviceA, "P2");
    press(2, kDeviceB, "unused");
    press(4, "", "P4");
    press(4, kDeviceB, "unused");
    std::optional<BattleRoles> roles;
    ASSERT_EQ(store->roles("P2", roles), StoreStatus::ok);
    ASSERT_TRUE(roles.has_value());
    EXPECT_EQ(roles->player_1, kDeviceA);
    EXPECT_EQ(roles->player_2, kDeviceB);
    ASSERT_EQ(store->roles("P4", roles), StoreStatus::ok);
    EXPECT_FALSE(roles.has_value()) << "player 1 gave no id";
    ASSERT_EQ(store->roles("unknown", roles), StoreStatus::ok);
    EXPECT_FALSE(roles.has_value());
}

TEST_P(StoreTest, DevicesWithoutAnIdGetThePlainBehaviour) {
    EXPECT_EQ(press(3, "", "P3"), "wait+P3");
    EXPECT_EQ(poll(3, ""), "wait");
    // Both presses carry the same device value and a poll lies between them, yet this one joins:
    // it is treated neither as a retry nor as a Cancel.
    EXPECT_EQ(press(3, "", "unused"), "join+P3");
    EXPECT_EQ(poll(3, ""), "join");
    EXPECT_EQ(slot_text(3), "");
}

// Two devices pressing the same free battle at the same moment: one waits, the other joins it.
TEST_P(StoreTest, TwoDevicesPressingAFreeBattleAtOnceBecomePlayerOneAndTwo) {
    for (int round = 0; round < 100; ++round) {
        // Runs through slots 1 to kBattleSlots and starts again. A slot can be reused because each
        // round must end with it free.
        int slot = round % kBattleSlots + 1;
        std::string a, b;
        std::atomic<int> ready{0};
        // Each thread reports in and then spins until the other has too, so that both presses
        // reach the store as close together as possible.
        auto racer = [&](const std::string& device, std::string& out) {
            ++ready;
            while (ready < 2) {
            }
            std::string hold = "R";  // appended: GCC 12 at -O3 misreads "R" + ... as an overlapping copy
            hold.append(std::to_string(round)).append(device);
            // The round number makes the device new each time; a device seen before could get its
            // old answer from an earlier round on the same slot.
            out = press(slot, device + std::to_string(round), hold);
        };
        std::thread ta(racer, kDeviceA, std::ref(a));
        std::thread tb(racer, kDeviceB, std::ref(b));
        ta.join();
        tb.join();
        // The set drops duplicates, so two players who both wait give {"wait"} and fail the
        // comparison. Only one of each passes.
        std::set<std::string> states = {a.substr(0, a.find('+')), b.substr(0, b.find('+'))};
        ASSERT_EQ(states, (std::set<std::string>{"join", "wait"})) << a << " / " << b;
        // Compares from the '+' on, as in "wait+R3device-a" and "join+R3device-a": whoever came
        // first, both must hold that player's prefix.
        ASSERT_EQ(a.substr(a.find('+')), b.substr(b.find('+'))) << "one battle";
        ASSERT_EQ(slot_text(slot), "");
    }
}

// The operators' census: battles touched lately and players waiting, both dropping out once idle.
TEST_P(StoreTest, TheCensusCountsLiveBattlesAndWaitingPlayers) {
    for (int battle = 1; battle <= 3; ++battle)
        ASSERT_EQ(store->write_over(file(0, battle), "map"), StoreStatus::ok);
    press(2, kDeviceA, "b2waiting");
    StoreCensus census;
    ASSERT_EQ(store->census(census), StoreStatus::ok);
    EXPECT_EQ(census.battles_live, 3u);
    EXPECT_EQ(census.players_waiting, 1u);
    advance(limits.wait_timeout);
    ASSERT_EQ(store->census(census), StoreStatus::ok);
    EXPECT_EQ(census.battles_live, 0u);
    EXPECT_EQ(census.players_waiting, 0u);
}

// The store in memory holds a budget of battles and of bytes, kept replies included; past it what would grow
// is refused whole, and room comes back as battles are forgotten and replies acknowledged.
TEST(MemoryBudgetTest, RefusesNewBattlesAndGrowthPastItsBudget) {
    BattleLimits limits;
    limits.max_battles = 3;
    limits.max_stored_bytes = 1000;
    Millis now = 1'000'000;
    std::vector<std::string> logged;
    MemoryStore store(
        limits, [&] { return now; }, [&](const std::string& line) { logged.push_back(line); });
    auto file = [](int battle, int suffix) { return DataFile{"b1budget" + std::to_string(battle), suffix}; };
    for (int battle = 0; battle < 3; ++battle)
        ASSERT_EQ(store.write_over(file(battle, 0), "map"), StoreStatus::ok) << battle;
    EXPECT_EQ(store.write_over(file(3, 0), "map"), StoreStatus::full) << "a fourth battle";
    ReadReply reply;
    EXPECT_EQ(store.read_then_empty(file(3, 5), std::nullopt, reply), StoreStatus::full);
    EXPECT_EQ(store.battles(), 3u);
    ASSERT_EQ(logged.size(), 1u) << "said once, not at every refusal";
    EXPECT_NE(logged[0].find("3 of 3 battles"), std::string::npos) << logged[0];

    // Bytes: 9 of map text are held; appends fill the rest, across battles.
    EXPECT_EQ(store.append(file(0, 4), std::string(600, 'e'), std::nullopt), StoreStatus::ok);
    EXPECT_EQ(store.append(file(1, 4), std::string(391, 'e'), std::nullopt), StoreStatus::ok);
    EXPECT_EQ(store.append(file(2, 4), "e", std::nullopt), StoreStatus::full);
    EXPECT_EQ(store.write_over(file(2, 0), "longer map"), StoreStatus::full) << "a write-over that grows";
    EXPECT_EQ(store.write_over(file(2, 0), "m"), StoreStatus::ok) << "one that shrinks";
    EXPECT_EQ(store.stored_bytes(), 998u);

    // A reply kept for its reader still counts until acknowledged; a plain read frees its text at once.
    ASSERT_EQ(store.read_then_empty(file(0, 4), Numbered{"reader", 0}, reply), StoreStatus::ok);
    EXPECT_EQ(store.append(file(2, 4), std::string(10, 'e'), std::nullopt), StoreStatus::full);
    ASSERT_EQ(store.read_then_empty(file(0, 4), Numbered{"reader", reply.seq}, reply), StoreStatus::ok);
    EXPECT_EQ(store.append(file(2, 4), std::string(10, 'e'), std::nullopt), StoreStatus::ok);
    ASSERT_EQ(store.read_then_empty(file(1, 4), std::nullopt, reply), StoreStatus::ok);
    EXPECT_EQ(store.stored_bytes(), 3u + 3u + 1u + 10u) << "the maps and the new append";

    now += limits.forget_after;
    EXPECT_EQ(store.write_over(file(3, 0), "map"), StoreStatus::ok) << "the old battles are forgotten";
    EXPECT_EQ(store.stored_bytes(), 3u);
}

/// A slot press on `store`: its status and reply.
std::pair<StoreStatus, std::string> press_on(BattleStore& store, int slot, const std::string& device,
                                             const std::string& new_prefix) {
    std::string reply;
    StoreStatus status = store.slot_first(slot, device, new_prefix, reply);
    return {status, reply};
}

// The battles of every server on one Redis count together against the budget: a press that would start one
// past it is refused through either server (a join is not), a battle counts for as long as it is used, and
// forgotten battles free room.
TEST(RedisBudgetTest, PressesPastTheBudgetAreFullUntilBattlesAreForgotten) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis;
    BattleLimits limits;
    limits.max_battles = 3;
    Millis now = 1'000'000;
    std::vector<std::string> logged;
    auto log = [&](const std::string& line) { logged.push_back(line); };
    RedisStore one(
        *RedisAddress::parse(redis.address()), limits, [&] { return now; }, 1, log);
    RedisStore two(
        *RedisAddress::parse(redis.address()), limits, [&] { return now; }, 1, log);
    using Press = std::pair<StoreStatus, std::string>;

    EXPECT_EQ(press_on(one, 1, "dev-1", "b1first"), (Press{StoreStatus::ok, "wait+b1first"}));
    EXPECT_EQ(press_on(two, 2, "dev-2", "b2first"), (Press{StoreStatus::ok, "wait+b2first"}));
    EXPECT_EQ(press_on(two, 3, "dev-3", "b3first"), (Press{StoreStatus::ok, "wait+b3first"}));
    EXPECT_EQ(press_on(one, 4, "dev-4", "b4first").first, StoreStatus::full);
    EXPECT_EQ(press_on(two, 5, "dev-5", "b5first").first, StoreStatus::full);
    std::string slot_text;
    ASSERT_EQ(one.slot_read(4, slot_text), StoreStatus::ok);
    EXPECT_EQ(slot_text, "") << "a refused press leaves its slot free";
    EXPECT_EQ(press_on(two, 1, "dev-1b", "b1second"), (Press{StoreStatus::ok, "join+b1first"}))
        << "a join starts no battle";
    EXPECT_EQ(press_on(one, 2, "dev-2", "b2again"), (Press{StoreStatus::ok, "wait+b2first"}))
        << "nor does a repeated press";
    EXPECT_EQ(one.write_over(DataFile{"b6uncounted", 0}, "map"), StoreStatus::full)
        << "the files of a battle no press counted";
    EXPECT_EQ(two.write_over(DataFile{"b1first", 0}, "map"), StoreStatus::ok);
    StoreCensus census;
    ASSERT_EQ(one.census(census), StoreStatus::ok);
    EXPECT_EQ(census.battles_held, 3u);
    ASSERT_EQ(logged.size(), 2u) << "once by each server, not at every refusal";
    EXPECT_NE(logged[0].find("battle store full (3 battles"), std::string::npos) << logged[0];

    // Battle 1 is used five minutes on; the other two are not. A battle counts until it has been unused for
    // its forgetting time and the interval at which each server counts its use again.
    const Millis counted_for = limits.forget_after + limits.forget_after / 10;
    now += 300'000;
    ASSERT_EQ(one.append(DataFile{"b1first", 3}, "#bom", std::nullopt), StoreStatus::ok);
    now += counted_for - 300'000;
    EXPECT_EQ(press_on(two, 6, "dev-6", "b6first").first, StoreStatus::ok) << "battles 2 and 3 are forgotten";
    EXPECT_EQ(press_on(one, 7, "dev-7", "b7first").first, StoreStatus::ok);
    EXPECT_EQ(press_on(one, 8, "dev-8", "b8first").first, StoreStatus::full) << "battle 1 still counts";
    now += 300'000;
    EXPECT_EQ(press_on(two, 8, "dev-8", "b8first").first, StoreStatus::ok) << "and now it does not";
}

// The started form on the default connections: a press that joins takes room for a battle while the budget
// has some and gives it back, so the joined battle counts once and the next new battle finds the budget as
// full as it is.
TEST(RedisBudgetTest, AStartedJoinGivesBackTheRoomItTook) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis;
    BattleLimits limits;
    limits.max_battles = 3;
    RedisStore store(*RedisAddress::parse(redis.address()), limits);
    using Press = std::pair<StoreStatus, std::string>;
    auto started_press = [&](int slot, const std::string& device, const std::string& prefix) {
        auto answer = std::make_shared<std::promise<Press>>();
        std::future<Press> got = answer->get_future();
        store.start_slot_first(slot, device, prefix, [answer](StoreReply&& reply) {
            answer->set_value({reply.status, reply.text});
        });
        if (got.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return Press{StoreStatus::unavailable, "no answer"};
        return got.get();
    };

    EXPECT_EQ(started_press(1, "dev-a", "b1a"), (Press{StoreStatus::ok, "wait+b1a"}));
    EXPECT_EQ(started_press(2, "dev-b", "b2b"), (Press{StoreStatus::ok, "wait+b2b"}));
    EXPECT_EQ(started_press(2, "dev-c", "b2c"), (Press{StoreStatus::ok, "join+b2b"}));
    EXPECT_EQ(started_press(1, "dev-a", "b1again"), (Press{StoreStatus::ok, "wait+b1a"}));
    StoreCensus census;
    ASSERT_EQ(store.census(census), StoreStatus::ok);
    EXPECT_EQ(census.battles_held, 2u) << "the join and the repeat counted nothing";
    EXPECT_EQ(started_press(3, "dev-d", "b3d"), (Press{StoreStatus::ok, "wait+b3d"}));
    EXPECT_EQ(started_press(4, "dev-e", "b4e").first, StoreStatus::full);
}

// Redis's maxmemory with noeviction bounds the bytes on Redis: a script it refuses for memory is answered
// `full`, never `unavailable`, for new battles and growth alike, and said once.
TEST(RedisMemoryTest, AScriptRedisRefusesForMemoryIsFull) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis({"--maxmemory", "2mb", "--maxmemory-policy", "noeviction"});
    std::vector<std::string> logged;
    RedisStore store(*RedisAddress::parse(redis.address()), {}, {}, 1,
                     [&](const std::string& line) { logged.push_back(line); });
    const std::string text(64 * 1024, 'm');
    // A battle whose map a reader holds numbers for: writing it over also deletes them.
    std::string reply;
    ASSERT_EQ(store.slot_first(3, "dev-read", "b3read", reply), StoreStatus::ok);
    ASSERT_EQ(store.write_over(DataFile{"b3read", 0}, "map"), StoreStatus::ok);
    ReadReply taken;
    ASSERT_EQ(store.read_then_empty(DataFile{"b3read", 0}, Numbered{"reader", 0}, taken), StoreStatus::ok);
    StoreStatus status = StoreStatus::ok;
    int written = 0;
    // 2 MiB fit fewer than 32 such files; a bounded loop in case they do not.
    for (; written < 100 && status == StoreStatus::ok; ++written) {
        std::string prefix = "b1fill" + std::to_string(written);
        ASSERT_EQ(store.slot_first(1, "dev-" + prefix, prefix, reply), StoreStatus::ok) << written;
        std::string cancel;
        store.slot_first(1, "dev-" + prefix, prefix, cancel);  // its repeat: the slot stays for the next
        status = store.write_over(DataFile{prefix, 0}, text);
    }
    ASSERT_EQ(status, StoreStatus::full) << "after " << written << " files";
    EXPECT_GT(written, 1);
    EXPECT_EQ(store.append(DataFile{"b1fill0", 3}, text, std::nullopt), StoreStatus::full);
    // Small writes still fit while a large request's own bytes were what Redis counted past the bound;
    // presses go on until Redis is full of them too, and are then refused alike.
    int pressed = 0;
    for (status = StoreStatus::ok; pressed < 5000 && status == StoreStatus::ok; ++pressed) {
        status = store.slot_first(2, "dev-late" + std::to_string(pressed), "b2late" + std::to_string(pressed),
                                  reply);
    }
    EXPECT_EQ(status, StoreStatus::full) << "after " << pressed << " presses";
    EXPECT_EQ(store.write_over(DataFile{"b3read", 0}, text), StoreStatus::full)
        << "deleting what the write-over replaces does not let it grow Redis past its bound";
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("maxmemory"), std::string::npos) << logged[0];
}

// In service the scripts read Redis's own clock, so servers whose clocks disagree stamp battles and waiting
// players alike: each stamp lies between two readings of Redis's TIME taken around the call.
TEST(RedisClockTest, ScriptsStampWithRedisTime) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis;
    RedisStore store(*RedisAddress::parse(redis.address()));
    std::unique_ptr<redisContext, decltype(&redisFree)> direct(redisConnectUnix(redis.socket_path().c_str()),
                                                               &redisFree);
    ASSERT_TRUE(direct && !direct->err);
    auto command = [&](const std::string& text) {
        auto* reply = static_cast<redisReply*>(redisCommand(direct.get(), text.c_str()));
        EXPECT_NE(reply, nullptr) << text;
        std::vector<std::string> out;
        if (reply && reply->type == REDIS_REPLY_STRING)
            out.emplace_back(reply->str, reply->len);
        for (std::size_t i = 0; reply && reply->type == REDIS_REPLY_ARRAY && i < reply->elements; ++i)
            out.emplace_back(reply->element[i]->str, reply->element[i]->len);
        freeReplyObject(reply);
        return out;
    };
    auto redis_ms = [&] {
        std::vector<std::string> time = command("TIME");
        return time.size() == 2 ? std::stoll(time[0]) * 1000 + std::stoll(time[1]) / 1000 : Millis{0};
    };

    const std::string prefix = BattlePrefixes(std::string(32, 's')).make(1);
    Millis before = redis_ms();
    ASSERT_EQ(store.write_over(DataFile{prefix, 0}, "map"), StoreStatus::ok);
    std::string reply;
    ASSERT_EQ(store.slot_first(1, "dev-a", prefix, reply), StoreStatus::ok);
    Millis after = redis_ms();
    std::vector<std::string> stamps = {command("HGET kabloom:battle:{" + prefix + "} at").at(0),
                                       command("HGET kabloom:slot:1 w_seen").at(0)};
    for (const std::string& stamp : stamps) {
        EXPECT_LE(before, std::stoll(stamp));
        EXPECT_LE(std::stoll(stamp), after);
    }
}

}  // namespace
}  // namespace kb::server

namespace kb::server::test {
namespace {

std::unique_ptr<BattleStore> make_memory(const BattleLimits& limits, StoreClock clock, std::string&) {
    return std::make_unique<MemoryStore>(limits, std::move(clock));
}

/// One private redis-server for the whole program, emptied for every test.
std::unique_ptr<BattleStore> make_redis(const BattleLimits& limits, StoreClock clock,
                                        std::string& skip_reason) {
    // The null result and its reason go back to SetUp, which skips the redis run of the test while
    // the memory run still counts.
    if (!kb::test::RedisProcess::available()) {
        skip_reason = kb::test::RedisProcess::missing_reason();
        return nullptr;
    }
    // Started by the first test that gets this far and kept until the program ends, so the tests
    // share one process instead of each starting their own.
    static kb::test::RedisProcess redis;
    // Tests use the same battle names and slots, so data left by the previous test would otherwise
    // show up in this one.
    redis.flush();
    return std::make_unique<RedisStore>(*RedisAddress::parse(redis.address()), limits, std::move(clock), 16);
}

/// One private Redis Cluster for the whole program, every master emptied for every test.
std::unique_ptr<BattleStore> make_cluster(const BattleLimits& limits, StoreClock clock,
                                          std::string& skip_reason) {
    if (!kb::test::RedisCluster::available()) {
        skip_reason = kb::test::RedisCluster::missing_reason();
        return nullptr;
    }
    static kb::test::RedisCluster cluster;
    cluster.flush();
    std::vector<RedisAddress> seeds;
    for (int port : cluster.ports())
        seeds.push_back(*RedisAddress::parse("127.0.0.1:" + std::to_string(port)));
    return RedisStore::cluster(std::move(seeds), 900, limits, std::move(clock));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(StoreKind{"memory", make_memory}, StoreKind{"redis", make_redis},
                                           StoreKind{"cluster", make_cluster}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kb::server::test
