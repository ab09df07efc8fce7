/*
 * Pins down the battle request builders and the rules for judging their replies, with no server or
 * network involved. One table builds R1 to R18 and compares each with the script or file it must
 * address, its form fields and its effect on a file. A second table feeds successes and failures
 * to reply_counts, and a loop checks which requests repeat until they succeed. The last test
 * covers turning a file name into an address.
 */
#include "battle/exchange/battle_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/exchange/battle_link.h"

namespace kb::battle {
namespace {

// Several requests meet in the same file, so a name changed in one row must change in its
// partners: R5 writes the ready file, R6 looks at it and R10 empties it, while R8 writes the map
// that R9 takes. State files are overwritten (R11, R15) and read in place (R17, R13); event files
// are appended to (R12, R16) and emptied as they are read (R18, R14).
TEST(BattleRequestsTest, EveryRequestAsksForItsScriptOrFile) {
    // The prefix goes in front of every per-battle name without a separator. Some names bring
    // their own underscore and some do not, so the results are "c0ffee_pl_2_bom.txt" but
    // "c0ffeepl_1_pos.txt".
    const std::string p = "c0ffee";
    struct Case {
        BattleRequest request;
        int number;
        bool post;
        // Being a plain pointer, this cannot hold a name joined from p, so the rows that read a
        // file directly spell out "c0ffee" and must be edited along with p.
        const char* path;
        FormFields fields;
        FileEffect effect;
        // Names the file the request concerns even where the effect is None, as for R6. It is
        // empty for R2 to R4, although they do send a filename field, and for R7 it holds only the
        // first of the four emptied files.
        std::string file;
    };
    const Case cases[] = {
        {requests::r1_probe(4), 1, false, "b4.txt", {}, FileEffect::None, "b4.txt"},
        {requests::r2_join(4),
         2,
         true,
         "bomber_read_battle_first.php",
         {{"filename", "b4.txt"}},
         FileEffect::None,
         ""},
        {requests::r3_wait(9),
         3,
         true,
         "bomber_read_battle_conti.php",
         {{"filename", "b9.txt"}},
         FileEffect::None,
         ""},
        {requests::r4_cancel(1),
         4,
         true,
         "bomber_read_battle_first.php",
         {{"filename", "b1.txt"}},
         FileEffect::None,
         ""},
        {requests::r5_ready(p),
         5,
         true,
         "bomber_write_over.php",
         {{"filename", p + "_check_ready_2.txt"}, {"content", "ok"}},
         FileEffect::WriteOver,
         p + "_check_ready_2.txt"},
        {requests::r6_check_ready(p),
         6,
         false,
         "c0ffee_check_ready_2.txt",
         {},
         FileEffect::None,
         p + "_check_ready_2.txt"},
        {requests::r7_empty_play_files(p),
         7,
         true,
         "bomber_empty_4_file.php",
         {{"filename1", p + "_pl_2_event.txt"},
          {"filename2", p + "_pl_2_bom.txt"},
          {"filename3", p + "pl_1_pos.txt"},
          {"filename4", p + "pl_1_ani.txt"}},
         FileEffect::EmptyFour,
         p + "_pl_2_event.txt"},
        {requests::r8_send_map(p, "#lv+1"),
         8,
         true,
         "bomber_write_over.php",
         {{"filename", p + "gen.txt"}, {"content", "#lv+1"}},
         FileEffect::WriteOver,
         p + "gen.txt"},
        {requests::r9_read_map(p),
         9,
         true,
         "bomber_read_then_empty.php",
         {{"filename", p + "gen.txt"}},
         FileEffect::ReadThenEmpty,
         p + "gen.txt"},
        {requests::r10_clear_ready(p),
         10,
         true,
         "bomber_read_then_empty.php",
         {{"filename", p + "_check_ready_2.txt"}},
         FileEffect::ReadThenEmpty,
         p + "_check_ready_2.txt"},
        {requests::r11_player1_state(p, "#pl1"),
         11,
         true,
         "bomber_write_over.php",
         {{"filename", p + "pl_1_pos.txt"}, {"content", "#pl1"}},
         FileEffect::WriteOver,
         p + "pl_1_pos.txt"},
        {requests::r12_player1_events(p, "#bom"),
         12,
         true,
         "bomber_keep_then_insert.php",
         {{"filename", p + "pl_1_ani.txt"}, {"content", "#bom"}},
         FileEffect::Append,
         p + "pl_1_ani.txt"},
        {requests::r13_read_player2_state(p),
         13,
         false,
         "c0ffee_pl_2_event.txt",
         {},
         FileEffect::None,
         p + "_pl_2_event.txt"},
        {requests::r14_read_player2_events(p),
         14,
         true,
         "bomber_read_then_empty.php",
         {{"filename", p + "_pl_2_bom.txt"}},
         FileEffect::ReadThenEmpty,
         p + "_pl_2_bom.txt"},
        {requests::r15_player2_state(p, "#pl2"),
         15,
         true,
         "bomber_write_over.php",
         {{"filename", p + "_pl_2_event.txt"}, {"content", "#pl2"}},
         FileEffect::WriteOver,
         p + "_pl_2_event.txt"},
        {requests::r16_player2_events(p, "+1-2"),
         16,
         true,
         "bomber_keep_then_insert.php",
         {{"filename", p + "_pl_2_bom.txt"}, {"content", "+1-2"}},
         FileEffect::Append,
         p + "_pl_2_bom.txt"},
        {requests::r17_read_player1_state(p),
         17,
         false,
         "c0ffeepl_1_pos.txt",
         {},
         FileEffect::None,
         p + "pl_1_pos.txt"},
        {requests::r18_read_player1_events(p),
         18,
         true,
         "bomber_read_then_empty.php",
         {{"filename", p + "pl_1_ani.txt"}},
         FileEffect::ReadThenEmpty,
         p + "pl_1_ani.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("R").append(std::to_string(c.number)));
        EXPECT_EQ(c.request.number, c.number);
        EXPECT_EQ(c.request.post, c.post);
        EXPECT_EQ(c.request.path, c.path);
        EXPECT_EQ(c.request.fields, c.fields);
        EXPECT_EQ(c.request.effect, c.effect);
        EXPECT_EQ(c.request.file, c.file);
        // The builders leave the batch number at zero, even for the appends R12 and R16.
        EXPECT_EQ(c.request.batch, 0u);
    }
}

// Success alone does not decide whether a reply counts: some requests also need particular text,
// and others accept a failure.
TEST(BattleRequestsTest, EachReplyIsJudgedByItsOwnRule) {
    auto ok = [](std::string text) {
        HttpResult r;
        r.ok = true;
        r.status = 200;
        r.text = std::move(text);
        return r;
    };
    // Leaves ok at its default, so the table relies on a new HttpResult not being a success.
    HttpResult failed;
    failed.error = "connection refused";
    // Carries "join", which would satisfy R3 if only the text were examined, so these rows show
    // that a failed result is refused despite its text.
    HttpResult failed_with_text = failed;
    failed_with_text.status = 500;
    failed_with_text.text = "join";

    struct Case {
        int number;
        HttpResult result;
        bool counts;
    };
    // Surrounding whitespace does not matter: " join\n" counts for R3, while " \n" is as good as
    // empty for R1. The two state reads differ, since R13 accepts an empty success but R17 needs
    // text. Failed state writes (R11, R15) count, whereas failed appends (R12, R16) do not.
    const Case cases[] = {
        {1, ok("1"), true},
        {1, ok(" \n"), false},
        {1, failed_with_text, false},
        {2, ok("wait+ab"), true},
        {2, ok("wait"), false},
        {2, failed_with_text, false},
        {3, ok(" join\n"), true},
        {3, ok("wait"), false},
        {3, failed_with_text, false},
        {4, failed, true},
        {4, ok(""), true},  // reloads whatever happens
        {5, ok(""), true},
        {5, failed, false},  // repeated until one succeeds
        {6, ok("ok\n"), true},
        {6, ok("no"), false},
        {6, failed, false},
        {7, ok(""), true},
        {7, failed, false},
        {8, ok(""), true},
        {8, failed, false},
        {9, ok("#lv+1"), true},
        {9, ok(" "), false},
        {9, failed_with_text, false},
        {10, ok(""), true},
        {10, failed, false},
        {11, failed, true},
        {15, failed, true},  // replies ignored
        {12, ok(""), true},
        {12, failed, false},
        {16, failed, false},
        {13, ok(""), true},
        {13, failed, false},  // any success applies
        {14, ok("+1-2"), true},
        {14, ok(""), false},
        {17, ok("#pl1"), true},
        {17, ok("\n"), false},
        {18, ok("#bom"), true},
        {18, failed_with_text, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reply_counts(c.number, c.result), c.counts)
            << "R" << c.number << " \"" << c.result.text << '"';
    // A reply that does not count is not enough to make a request repeat: R8, R12 and R16 refuse
    // failures too, yet only 5, 7 and 10 return true here.
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(repeats_until_success(n), n == 5 || n == 7 || n == 10) << n;
}

TEST(BattleRequestsTest, FileNamesInAnAddressCannotLeaveTheFolder) {
    EXPECT_EQ(BattleLink::address("http://h/bomber_file/", "ab12pl_1_pos.txt"),
              "http://h/bomber_file/ab12pl_1_pos.txt");
    // The dots survive but the slash becomes %2F, so "../x" stays one path segment instead of
    // climbing a folder. Escaping ? and # keeps the rest of the name from being cut off as a query
    // or fragment.
    EXPECT_EQ(BattleLink::address("http://h/bomber_file/", "../x?y#z"),
              "http://h/bomber_file/..%2Fx%3Fy%23z");
    // A space must become %20 and a literal plus %2B, because form-style decoding would read a
    // bare plus as a space.
    EXPECT_EQ(BattleLink::address("http://h/f/", "a b+c"), "http://h/f/a%20b%2Bc");
    EXPECT_EQ(slot_file(7), "b7.txt");
}

}  // namespace
}  // namespace kb::battle
