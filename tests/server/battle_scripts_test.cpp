// The battle scripts through a real kabloom-server on a loopback port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/raw_http.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/test_store.h"

namespace kb {
namespace {

using test::form_body;
using test::HeaderList;
using test::RawReply;

// Scripts and battle files share this folder. script() and get() append a bare name to it, so the
// names passed to them carry no path of their own.
const std::string kFolder = "/bomber_file/";

/// Each test runs with the servers' own memory, with a private Redis behind them and with a Redis Cluster.
class BattleScriptsTest : public ::testing::TestWithParam<std::string> {
  protected:
    // The same marker text lies in a file inside the battle folder and in one outside the served
    // root. A reply that holds it has leaked a file from the disk, whichever of the two it was.
    void SetUp() override {
        dir.write("root/A_armorix/0_level.txt", "35-20\n");
        dir.write("root/bomber_file/notes.txt", "TOP-SECRET");
        dir.write("secret.txt", "TOP-SECRET");
        // start() returns the reason why a store cannot run here, or an empty string once it does.
        // A skip in SetUp keeps gtest from running the test's body.
        if (const std::string missing = store.start(GetParam()); !missing.empty())
            GTEST_SKIP() << missing;
    }

    // Servers given the same secret name accept each other's prefixes, and another name gives a
    // server that refuses them. All servers of a test get the arguments of the same store.
    // "--quiet" must stay the first entry, because the access log test removes it by position.
    std::vector<std::string> args(const std::string& secret = "battle_secret.txt") {
        std::vector<std::string> out = {"--quiet", "--battle-secret-file", dir.file(secret)};
        store.add_server_args(out);
        return out;
    }

    // Posts the fields as a form and returns the whole reply, so that a caller can check the
    // status, the body or a header.
    RawReply script(test::ServerProcess& server, const std::string& name, const HeaderList& fields,
                    const HeaderList& headers = {}) {
        return test::raw_post(server.port(), kFolder + name, form_body(fields), headers);
    }
    RawReply get(test::ServerProcess& server, const std::string& name, const HeaderList& headers = {}) {
        return test::raw_get(server.port(), kFolder + name, "GET", headers);
    }
    /// The prefix handed out to a device pressing battle `slot` (it waits there as player 1).
    std::string new_prefix(test::ServerProcess& server, int slot, const std::string& device = "dev-p1") {
        // This works only for a slot where nobody waits: a second device pressing the same slot
        // would get "join+" instead of "wait+". Tests that need several prefixes therefore use a
        // different slot for each.
        RawReply reply =
            script(server, "bomber_read_battle_first.php",
                   {{"filename", "b" + std::to_string(slot) + ".txt"}}, {{"X-Kabloom-Device", device}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.rfind("wait+", 0), 0u) << reply.body;
        // Cuts off the five characters of "wait+". The rest begins with the slot, as in "b5" for
        // battle 5.
        return reply.body.substr(5);
    }

    test::TempDir dir;
    test::TestStore store;
};

// Two devices meet in a battle and run the start of a match, with and without our headers.
TEST_P(BattleScriptsTest, TwoDevicesMeetAndExchangeTheirFiles) {
    test::ServerProcess server(dir.file("root"), args());
    HeaderList a = {{"X-Kabloom-Device", "device-a"}};
    HeaderList b = {{"X-Kabloom-Device", "device-b"}};
    // A slot in which nobody waits reads as an empty file with no error.
    EXPECT_EQ(get(server, "b5.txt").body, "");
    std::string prefix = new_prefix(server, 5, "device-a");
    EXPECT_EQ(prefix.rfind("b5", 0), 0u) << prefix;
    // The whole prefix is lower case hexadecimal, and the leading "b" of the slot is such a digit
    // too.
    EXPECT_EQ(prefix.find_first_not_of("0123456789abcdef"), std::string::npos) << prefix;
    RawReply slot = get(server, "b5.txt");
    EXPECT_EQ(slot.status, 200);
    EXPECT_FALSE(slot.body.empty());
    // Anyone may read the slot file, so it shows that a player waits but must not give away the
    // prefix.
    EXPECT_EQ(slot.body.find(prefix), std::string::npos);
    // The waiting player polls with this script. It answers "wait" until the partner has pressed
    // the slot, and "join" after that.
    EXPECT_EQ(script(server, "bomber_read_battle_conti.php", {{"filename", "b5.txt"}}, a).body, "wait");

    EXPECT_EQ(script(server, "bomber_read_battle_first.php", {{"filename", "b5.txt"}}, b).body,
              "join+" + prefix);
    EXPECT_EQ(script(server, "bomber_read_battle_conti.php", {{"filename", "b5.txt"}}, a).body, "join");
    // Once both players know of each other the slot reads as empty again.
    EXPECT_EQ(get(server, "b5.txt").body, "");

    // Match start: readiness, the four play files emptied, the map.
    EXPECT_EQ(get(server, prefix + "_check_ready_2.txt").body, "") << "an absent file is empty, with 200";
    EXPECT_EQ(script(server, "bomber_write_over.php",
                     {{"filename", prefix + "_check_ready_2.txt"}, {"content", "ok"}}, b)
                  .status,
              200);
    EXPECT_EQ(get(server, prefix + "_check_ready_2.txt").body, "ok");
    // The suffix follows the prefix directly, and some suffixes start with an underscore while
    // others do not. The server knows exactly these spellings, so they must not be made uniform
    // here.
    EXPECT_EQ(script(server, "bomber_empty_4_file.php",
                     {{"filename1", prefix + "_pl_2_event.txt"},
                      {"filename2", prefix + "_pl_2_bom.txt"},
                      {"filename3", prefix + "pl_1_pos.txt"},
                      {"filename4", prefix + "pl_1_ani.txt"}},
                     a)
                  .status,
              200);
    // The map is full of "+" and "#". A "+" that is not escaped in a form body would be decoded as
    // a space, so an exact comparison shows that the text survives the encoding.
    const std::string map = "#lv+3#brick+nomoveB_stone-0-0+nomove_offoff-1-0#enemy+0-5-3";
    EXPECT_EQ(script(server, "bomber_write_over.php", {{"filename", prefix + "gen.txt"}, {"content", map}}, a)
                  .status,
              200);

    // Sending X-Kabloom-Ack asks for numbered replies, and 0 says that nothing has been received
    // so far. The server then keeps what it handed out until a later request acknowledges its
    // number.
    HeaderList ack0 = {b[0], {"X-Kabloom-Ack", "0"}};
    RawReply first = script(server, "bomber_read_then_empty.php", {{"filename", prefix + "gen.txt"}}, ack0);
    EXPECT_EQ(first.body, map) << "\"+\" and \"#\" arrive unchanged";
    std::string seq = first.header("X-Kabloom-Seq");
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(script(server, "bomber_read_then_empty.php", {{"filename", prefix + "gen.txt"}}, ack0).body,
              map)
        << "the reply was lost: it comes again";
    // The number is taken from one more repeat of the same read. Acknowledging it lets the server
    // drop the map, so the next read is empty.
    HeaderList acked = {b[0],
                        {"X-Kabloom-Ack", script(server, "bomber_read_then_empty.php",
                                                 {{"filename", prefix + "gen.txt"}}, ack0)
                                              .header("X-Kabloom-Seq")}};
    EXPECT_EQ(script(server, "bomber_read_then_empty.php", {{"filename", prefix + "gen.txt"}}, acked).body,
              "");

    // Events: a numbered append is taken once; a plain reader gets the plain behaviour, without a number.
    HeaderList batch1 = {a[0], {"X-Kabloom-Batch", "1"}};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(script(server, "bomber_keep_then_insert.php",
                         {{"filename", prefix + "pl_1_ani.txt"}, {"content", "#bom+enable-3-5"}}, batch1)
                      .status,
                  200);
    // Without a batch number there is nothing to recognise a repeat by, so this text is simply
    // appended.
    EXPECT_EQ(script(server, "bomber_keep_then_insert.php",
                     {{"filename", prefix + "pl_1_ani.txt"}, {"content", "\n#brick+disable-4-5"}})
                  .status,
              200);
    // No ack header here: the read empties the file at once, its reply has no sequence number, and
    // a second read finds nothing.
    RawReply events = script(server, "bomber_read_then_empty.php", {{"filename", prefix + "pl_1_ani.txt"}});
    EXPECT_EQ(events.body, "#bom+enable-3-5\n#brick+disable-4-5");
    EXPECT_EQ(events.header("X-Kabloom-Seq"), "");
    EXPECT_EQ(script(server, "bomber_read_then_empty.php", {{"filename", prefix + "pl_1_ani.txt"}}).body, "");
}

// The filename fields and paths of 30-odd attacks: each is refused and nothing is written.
TEST_P(BattleScriptsTest, RefusesEveryNameThatIsNotABattleFile) {
    test::ServerProcess server(dir.file("root"), args());
    // This server serves the same folder and gets the same store but has another secret. Its
    // prefixes are well formed, and the first server must refuse them all the same.
    test::ServerProcess other(dir.file("root"), args("other_secret.txt"));
    std::string prefix = new_prefix(server, 1);
    // Slot 2, because on a shared store device dev-p1 already waits in slot 1, and a press there
    // would answer "join+".
    std::string foreign = new_prefix(other, 2, "dev-other");
    std::string upper = prefix;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string flipped = prefix;
    // Changes the last digit and always to another hexadecimal one: a final "0" becomes "1", and
    // anything else becomes "0". The form stays right, so only the proof inside the prefix can
    // give it away.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    std::string slot0 = prefix;
    // Turns "b1..." into "b0...", a slot that does not exist, and leaves the other digits as they
    // were.
    slot0[1] = '0';
    const std::string keep = prefix + "pl_1_pos.txt";
    // Gives one file a known text. The refused calls below name this file too, and the text must
    // still be there at the end.
    ASSERT_EQ(
        script(server, "bomber_write_over.php", {{"filename", keep}, {"content", "#pl1+1+1+no+3"}}).status,
        200);

    // Each name departs from a valid one in a single way or is a path. The explicit length 8 keeps
    // the zero byte after "gen.txt", which a plain literal would lose. The row of "g" has the
    // right length but no hexadecimal digits, and the last name swaps one character of the prefix
    // for a newline, so its length is unchanged.
    const std::vector<std::string> data_names = {
        "../secret.txt",
        "../../secret.txt",
        "/etc/passwd",
        dir.file("secret.txt"),
        "..\\secret.txt",
        "b1.txt",
        prefix,
        "",
        prefix + "gen.txt/../notes.txt",
        prefix + "/gen.txt",
        "../" + prefix + "gen.txt",
        "bomber_file/" + prefix + "gen.txt",
        prefix + std::string("gen.txt\0", 8),
        prefix + "gen.txt ",
        " " + prefix + "gen.txt",
        prefix + "gen.TXT",
        prefix + "gen.txt.php",
        prefix + "other.txt",
        prefix + "x" + "gen.txt",
        prefix.substr(0, prefix.size() - 1) + "gen.txt",
        upper + "gen.txt",
        flipped + "gen.txt",
        slot0 + "gen.txt",
        foreign + "gen.txt",
        std::string(prefix.size(), 'g') + "gen.txt",
        "%2e%2e/secret.txt",
        prefix.substr(0, 10) + "\n" + prefix.substr(11) + "gen.txt",
    };
    for (const std::string& name : data_names) {
        for (const char* name_of_script :
             {"bomber_write_over.php", "bomber_keep_then_insert.php", "bomber_read_then_empty.php"}) {
            RawReply reply = script(server, name_of_script, {{"filename", name}, {"content", "PWNED"}});
            EXPECT_EQ(reply.status, 400) << name_of_script << " " << name;
        }
    }
    EXPECT_EQ(script(server, "bomber_write_over.php", {{"content", "PWNED"}}).status, 400)
        << "no filename at all";
    // The first name is valid and the third is not. All four must be checked before any file is
    // emptied, or the text written to the first would be gone.
    RawReply four = script(server, "bomber_empty_4_file.php",
                           {{"filename1", keep},
                            {"filename2", prefix + "gen.txt"},
                            {"filename3", "../secret.txt"},
                            {"filename4", keep}});
    EXPECT_EQ(four.status, 400);
    EXPECT_EQ(script(server, "bomber_empty_4_file.php", {{"filename1", keep}}).status, 400)
        << "four names or none";

    // Only b1.txt to b9.txt name a slot. The list tries both neighbours of that range, a capital
    // letter, paths, a trailing newline, a missing extension and a battle file in place of a slot.
    for (const std::string& name :
         {std::string("b10.txt"), std::string("b0.txt"), std::string("B1.txt"), std::string("../b1.txt"),
          std::string("b1.txt/../b2.txt"), std::string("b1.txt\n"), std::string("b1"), prefix + "gen.txt"}) {
        for (const char* name_of_script : {"bomber_read_battle_first.php", "bomber_read_battle_conti.php"})
            EXPECT_EQ(script(server, name_of_script, {{"filename", name}}).status, 400)
                << name_of_script << " " << name;
    }

    // Plain GETs under the folder: only slot and battle files, never a file from the disk.
    for (const std::string& path :
         {std::string("notes.txt"), std::string("../secret.txt"), std::string("%2e%2e/secret.txt"),
          std::string("sub/b1.txt"), std::string(".b1.txt"), flipped + "gen.txt", foreign + "gen.txt",
          prefix + "gen.txt%00", std::string("bomber_write_over.php%00")}) {
        RawReply reply = get(server, path);
        // Either status will do, because some of these paths are malformed and others name nothing
        // that is served. What counts is that the marker text appears nowhere in the reply,
        // headers included.
        EXPECT_TRUE(reply.status == 400 || reply.status == 404) << path << " gave " << reply.status;
        EXPECT_EQ(reply.all.find("TOP-SECRET"), std::string::npos) << path;
    }

    EXPECT_EQ(get(server, keep).body, "#pl1+1+1+no+3") << "nothing was written or emptied";
    // The folder holds the notes.txt from SetUp and must hold nothing more: battle files live in
    // the store, not on the disk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("root/bomber_file")),
                            std::filesystem::directory_iterator{}),
              1)
        << "nothing written to the disk";
}

TEST_P(BattleScriptsTest, MethodsHeadersAndSizesAreChecked) {
    test::ServerProcess server(dir.file("root"), args());
    std::string prefix = new_prefix(server, 2);
    const std::string bom = prefix + "_pl_2_bom.txt";
    // Scripts and files refuse each other's method with 405, which tells them from the unknown
    // script below, answered 404.
    EXPECT_EQ(get(server, "bomber_write_over.php").status, 405) << "scripts take form POSTs";
    EXPECT_EQ(test::raw_post(server.port(), kFolder + bom, "content=x").status, 405) << "files take GETs";
    EXPECT_EQ(script(server, "bomber_other.php", {{"filename", bom}}).status, 404);
    // Nothing was ever written to this file, but its name is valid, so it reads as empty with 200.
    EXPECT_EQ(get(server, prefix + "gen.txt").status, 200);

    // One header at a time is wrong: an id that is too long, one with a space, one with a control
    // character, then acks that are negative, have a trailing letter or do not fit into 64 bits.
    // In "dev\x01x" the second "x" is no hexadecimal digit and so ends the escape.
    for (const HeaderList& bad : std::vector<HeaderList>{{{"X-Kabloom-Device", std::string(200, 'd')}},
                                                         {{"X-Kabloom-Device", "a b"}},
                                                         {{"X-Kabloom-Device", "dev\x01x"}},
                                                         {{"X-Kabloom-Ack", "-1"}},
                                                         {{"X-Kabloom-Ack", "1x"}},
                                                         {{"X-Kabloom-Ack", "99999999999999999999999"}}}) {
        EXPECT_EQ(script(server, "bomber_read_then_empty.php", {{"filename", bom}}, bad).status, 400)
            << bad[0].second;
    }
    // The form is valid and only the batch number is not. The request must be refused before its
    // text is appended, which the next check confirms.
    EXPECT_EQ(script(server, "bomber_keep_then_insert.php", {{"filename", bom}, {"content", "+1-1"}},
                     {{"X-Kabloom-Batch", "one"}})
                  .status,
              400);
    EXPECT_EQ(get(server, bom).body, "") << "the refused append appended nothing";

    // A request body beyond 64 KiB is refused; appends stop at 1 MiB a file, whole.
    EXPECT_EQ(
        script(server, "bomber_write_over.php", {{"filename", bom}, {"content", std::string(70'000, 'x')}})
            .status,
        413);
    // A piece of 60,000 bytes fits into one request body, since 64 KiB are 65,536 bytes. The limit
    // met in the loop is therefore the one on the file.
    const std::string piece(60'000, 'y');
    int accepted = 0;
    // Twenty pieces would make 1,200,000 bytes, more than the 1,048,576 of 1 MiB, so the last ones
    // must be refused.
    for (int i = 0; i < 20; ++i) {
        int status =
            script(server, "bomber_keep_then_insert.php", {{"filename", bom}, {"content", piece}}).status;
        if (status == 200)
            ++accepted;
        else
            EXPECT_EQ(status, 413);
    }
    // The integer division gives 17: seventeen pieces make 1,020,000 bytes, and an eighteenth
    // would make 1,080,000.
    EXPECT_EQ(accepted, 1024 * 1024 / 60'000);
    // The size is an exact multiple of the piece, so a refused append left no part of itself
    // behind.
    EXPECT_EQ(get(server, bom).body.size(), static_cast<std::size_t>(accepted) * piece.size());
}

// The prefix proves itself: a server restarted with the same secret accepts a running battle's files.
TEST_P(BattleScriptsTest, ARestartedServerAcceptsARunningBattlesPrefix) {
    std::string prefix;
    {
        // The inner block ends this server before the next one starts. What outlives it for
        // certain is the secret file.
        test::ServerProcess server(dir.file("root"), args());
        prefix = new_prefix(server, 7);
        EXPECT_EQ(script(server, "bomber_write_over.php",
                         {{"filename", prefix + "pl_1_pos.txt"}, {"content", "#pl1+1+1+no+3"}})
                      .status,
                  200);
    }
    struct stat info {};
    // The test never writes this file, so it is the server that created it, along with its
    // permissions.
    ASSERT_EQ(::stat(dir.file("battle_secret.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the secret is the owner's only";

    test::ServerProcess again(dir.file("root"), args());
    // The file is written afresh before it is read. The test thus also holds for the memory store,
    // where the first server's text is gone.
    EXPECT_EQ(script(again, "bomber_write_over.php",
                     {{"filename", prefix + "pl_1_pos.txt"}, {"content", "#pl1+2+1+no+3"}})
                  .status,
              200);
    EXPECT_EQ(get(again, prefix + "pl_1_pos.txt").body, "#pl1+2+1+no+3");

    // The counterpart: with another secret the same prefix is refused, so it is the secret that
    // makes a server accept it.
    test::ServerProcess stranger(dir.file("root"), args("other_secret.txt"));
    EXPECT_EQ(
        script(stranger, "bomber_write_over.php", {{"filename", prefix + "pl_1_pos.txt"}, {"content", "x"}})
            .status,
        400);
}

// Once two devices have joined with ids, only they use the battle's files, each as its role allows.
TEST_P(BattleScriptsTest, OnlyTheBattlesTwoDevicesUseItsFiles) {
    test::ServerProcess server(dir.file("root"), args());
    HeaderList p1 = {{"X-Kabloom-Device", "device-1"}};
    HeaderList p2 = {{"X-Kabloom-Device", "device-2"}};
    HeaderList other = {{"X-Kabloom-Device", "stranger"}};
    // The order of the presses gives the roles: device-1 waits and is player 1, and device-2 joins
    // and is player 2.
    std::string prefix = new_prefix(server, 7, "device-1");
    ASSERT_EQ(script(server, "bomber_read_battle_first.php", {{"filename", "b7.txt"}}, p2).body,
              "join+" + prefix);
    // These helpers return only the status, so that every case below fits on one row. Passing an
    // empty header list sends a request without an id.
    auto write = [&](const std::string& suffix, const HeaderList& who) {
        return script(server, "bomber_write_over.php", {{"filename", prefix + suffix}, {"content", "x"}}, who)
            .status;
    };
    auto append = [&](const std::string& suffix, const HeaderList& who) {
        return script(server, "bomber_keep_then_insert.php",
                      {{"filename", prefix + suffix}, {"content", "x"}}, who)
            .status;
    };
    auto take = [&](const std::string& suffix, const HeaderList& who) {
        return script(server, "bomber_read_then_empty.php", {{"filename", prefix + suffix}}, who).status;
    };
    // The files are always the same four, two of player 2 and two of player 1, and only player 1
    // may empty them.
    auto empty_four = [&](const HeaderList& who) {
        return script(server, "bomber_empty_4_file.php",
                      {{"filename1", prefix + "_pl_2_event.txt"},
                       {"filename2", prefix + "_pl_2_bom.txt"},
                       {"filename3", prefix + "pl_1_pos.txt"},
                       {"filename4", prefix + "pl_1_ani.txt"}},
                      who)
            .status;
    };
    // The status is the result of a request that has already been made when the row is built.
    struct Case {
        const char* what;
        int status;
        int expected;
    };
    // The elements of a braced list are evaluated from first to last, so the requests go out in
    // the order of the rows. The rule they show is that a player writes its own files and the
    // other player takes from them, both may clear the readiness, and a request without an id is
    // still served.
    const Case cases[] = {
        {"player 1 writes its state", write("pl_1_pos.txt", p1), 200},
        {"player 2 writes player 1's state", write("pl_1_pos.txt", p2), 403},
        {"player 2 writes its readiness", write("_check_ready_2.txt", p2), 200},
        {"player 1 writes the readiness", write("_check_ready_2.txt", p1), 403},
        {"player 2 appends its bombs", append("_pl_2_bom.txt", p2), 200},
        {"player 1 appends to player 2's bombs", append("_pl_2_bom.txt", p1), 403},
        {"player 1 takes player 2's bombs", take("_pl_2_bom.txt", p1), 200},
        {"player 2 takes its own bombs", take("_pl_2_bom.txt", p2), 403},
        {"player 1 clears the readiness", take("_check_ready_2.txt", p1), 200},
        {"player 2 clears the readiness", take("_check_ready_2.txt", p2), 200},
        {"player 2 empties the four files", empty_four(p2), 403},
        {"player 1 empties the four files", empty_four(p1), 200},
        {"player 2 reads player 1's state", get(server, prefix + "pl_1_pos.txt", p2).status, 200},
        {"another device reads", get(server, prefix + "pl_1_pos.txt", other).status, 403},
        {"another device writes", write("_pl_2_event.txt", other), 403},
        {"another device takes", take("pl_1_ani.txt", other), 403},
        {"a request without an id", write("pl_1_pos.txt", {}), 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.what;

    // A spoofed batch number from another id cannot make player 2's later appends vanish.
    EXPECT_EQ(script(server, "bomber_keep_then_insert.php",
                     {{"filename", prefix + "_pl_2_bom.txt"}, {"content", "a"}},
                     {other[0], {"X-Kabloom-Batch", "9007199254740991"}})
                  .status,
              403);
    EXPECT_EQ(
        script(server, "bomber_keep_then_insert.php",
               {{"filename", prefix + "_pl_2_bom.txt"}, {"content", "b"}}, {p2[0], {"X-Kabloom-Batch", "1"}})
            .status,
        200);
    EXPECT_EQ(script(server, "bomber_read_then_empty.php", {{"filename", prefix + "_pl_2_bom.txt"}}, p1).body,
              "b");
}

// One address pressing slot after slot is stopped past its presses a minute; polls and files go on.
TEST_P(BattleScriptsTest, SlotPressesPerAddressAreLimited) {
    std::vector<std::string> limited = args();
    limited.insert(limited.end(), {"--slot-presses-per-minute", "3"});
    test::ServerProcess server(dir.file("root"), limited);
    std::string prefix;
    // Each press uses a new slot and a new device, so the address is all they have in common, and
    // the limit has to follow it.
    for (int slot = 1; slot <= 3; ++slot)
        prefix = new_prefix(server, slot, "dev-" + std::to_string(slot));
    RawReply refused = script(server, "bomber_read_battle_first.php", {{"filename", "b4.txt"}},
                              {{"X-Kabloom-Device", "dev-4"}});
    EXPECT_EQ(refused.status, 429);
    // The refusal has to tell the client how long to wait before it tries again.
    EXPECT_FALSE(refused.header("Retry-After").empty());
    EXPECT_EQ(get(server, "b4.txt").body, "") << "the refused press took no slot";
    // A poll is not a press, so the device waiting in slot 3 still gets its answer from the same
    // address.
    EXPECT_EQ(script(server, "bomber_read_battle_conti.php", {{"filename", "b3.txt"}},
                     {{"X-Kabloom-Device", "dev-3"}})
                  .body,
              "wait");
    // After the loop the prefix is that of the last battle, the one in slot 3.
    EXPECT_EQ(get(server, prefix + "pl_1_pos.txt").status, 200);
}

// Past its budget of battles the server answers 503 for a new battle and serves the battles it holds: in
// memory the new battle's files are refused; on Redis (one or a cluster) already the press that would start
// it.
TEST_P(BattleScriptsTest, ANewBattlePastTheBudgetIs503) {
    std::vector<std::string> budget = args();
    budget.insert(budget.end(), {"--max-battles", "1"});
    test::ServerProcess server(dir.file("root"), budget);
    // This battle takes up the whole budget. The write matters for the memory store, which counts
    // a battle only when its files are touched.
    std::string held = new_prefix(server, 1, "dev-a");
    EXPECT_EQ(
        script(server, "bomber_write_over.php", {{"filename", held + "pl_1_pos.txt"}, {"content", "#1"}})
            .status,
        200);
    RawReply full;
    // Covers both "redis" and "cluster", where the press itself is counted and so refused before a
    // player is put into the slot.
    if (GetParam() != "memory") {
        full = script(server, "bomber_read_battle_first.php", {{"filename", "b2.txt"}},
                      {{"X-Kabloom-Device", "dev-b"}});
        EXPECT_EQ(get(server, "b2.txt").body, "") << "nobody waits in a battle refused";
    } else {
        // In memory the press still succeeds, and new_prefix() checks that it does. The first
        // write is what would add the second battle, so that is what gets refused.
        std::string refused = new_prefix(server, 2, "dev-b");
        full = script(server, "bomber_write_over.php",
                      {{"filename", refused + "pl_1_pos.txt"}, {"content", "#1"}});
    }
    EXPECT_EQ(full.status, 503);
    EXPECT_EQ(full.body, "battle store full\n");
    // The join goes to the battle already held, so it must work while the store is full.
    EXPECT_EQ(script(server, "bomber_read_battle_first.php", {{"filename", "b1.txt"}},
                     {{"X-Kabloom-Device", "dev-c"}})
                  .body,
              "join+" + held)
        << "a join adds no battle";
    EXPECT_EQ(get(server, held + "pl_1_pos.txt").body, "#1");
}

// A prefix is a bearer secret: the access log names the battle's slot, never the prefix, however it is sent.
TEST_P(BattleScriptsTest, TheAccessLogNamesTheSlotNotThePrefix) {
    std::vector<std::string> logged = args();
    // args() puts "--quiet" first, and without it the server prints its access log.
    logged.erase(logged.begin());  // without --quiet
    test::ServerProcess server(dir.file("root"), logged);
    std::string prefix = new_prefix(server, 3);
    std::string upper = prefix;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Puts back the small "b" of the slot, so that the name starts like a real prefix and only its
    // other digits are in capitals.
    upper[0] = 'b';
    EXPECT_EQ(get(server, prefix + "pl_1_pos.txt").status, 200);
    get(server, upper + "pl_1_pos.txt");
    get(server, "b3.txt?filename=" + prefix + "gen.txt");
    // The server is stopped before its lines are read, so that the entries of the last requests
    // are among them.
    server.stop();
    std::vector<std::string> lines = server.lines();
    bool slot_named = false;
    for (const std::string& line : lines) {
        // The log may name the slot, so the check skips its two characters and looks for the rest
        // of the prefix, in small letters and in capitals.
        EXPECT_EQ(line.find(prefix.substr(2)), std::string::npos) << line;
        EXPECT_EQ(line.find(upper.substr(2)), std::string::npos) << line;
        // The expected entry keeps the slot and the suffix and puts three dots in place of the
        // digits between them.
        slot_named = slot_named || line.find(" GET /bomber_file/b3...pl_1_pos.txt 200 ") != std::string::npos;
    }
    EXPECT_TRUE(slot_named);
}

TEST_P(BattleScriptsTest, TheSecretMustStayOutsideTheServedFolder) {
    // This secret is long enough to leave its place under the served root as the point of the
    // check. The second one lies outside the root and is too short. In both cases the server must
    // refuse to start, which its wrapper reports by throwing.
    dir.write("root/served_secret.txt", std::string(64, 'a'));
    EXPECT_THROW(
        test::ServerProcess(dir.file("root"), {"--battle-secret-file", dir.file("root/served_secret.txt")}),
        std::runtime_error);
    dir.write("short_secret.txt", "short");
    EXPECT_THROW(
        test::ServerProcess(dir.file("root"), {"--battle-secret-file", dir.file("short_secret.txt")}),
        std::runtime_error);
}

// --- Several servers on one Redis.

class SharedStoreTest : public BattleScriptsTest {};

// Device A joins through one server and device B through another: they meet and share the battle's files.
TEST_P(SharedStoreTest, DevicesOnTwoServersOfOneRedisMeet) {
    // Both servers get the same secret file as well as the same store. Without the common secret
    // the second would refuse a prefix handed out by the first.
    test::ServerProcess one(dir.file("root"), args());
    test::ServerProcess two(dir.file("root"), args());
    HeaderList a = {{"X-Kabloom-Device", "device-a"}};
    HeaderList b = {{"X-Kabloom-Device", "device-b"}};
    std::string prefix = new_prefix(one, 3, "device-a");
    EXPECT_FALSE(get(two, "b3.txt").body.empty()) << "the other server sees the waiting player";
    EXPECT_EQ(script(two, "bomber_read_battle_first.php", {{"filename", "b3.txt"}}, b).body,
              "join+" + prefix);
    EXPECT_EQ(script(one, "bomber_read_battle_conti.php", {{"filename", "b3.txt"}}, a).body, "join");

    EXPECT_EQ(script(two, "bomber_write_over.php",
                     {{"filename", prefix + "_check_ready_2.txt"}, {"content", "ok"}}, b)
                  .status,
              200);
    EXPECT_EQ(get(one, prefix + "_check_ready_2.txt").body, "ok");
    // The same batch goes to each server in turn. The single "#bom" read below shows that the
    // batch number is remembered in the store and not in one server's memory.
    HeaderList batch = {a[0], {"X-Kabloom-Batch", "1"}};
    EXPECT_EQ(script(one, "bomber_keep_then_insert.php",
                     {{"filename", prefix + "pl_1_ani.txt"}, {"content", "#bom"}}, batch)
                  .status,
              200);
    EXPECT_EQ(script(two, "bomber_keep_then_insert.php",
                     {{"filename", prefix + "pl_1_ani.txt"}, {"content", "#bom"}}, batch)
                  .status,
              200)
        << "the repeat went to the other server";
    // Both reads say that nothing has been received yet, so the second server must hand out again
    // what the first one already gave.
    HeaderList ack = {b[0], {"X-Kabloom-Ack", "0"}};
    EXPECT_EQ(script(one, "bomber_read_then_empty.php", {{"filename", prefix + "pl_1_ani.txt"}}, ack).body,
              "#bom");
    EXPECT_EQ(script(two, "bomber_read_then_empty.php", {{"filename", prefix + "pl_1_ani.txt"}}, ack).body,
              "#bom")
        << "the lost reply comes again from the other server";
}

// A server killed in the middle of an exchange and started again: with repeats of the batch and the read
// whose replies were lost in the crash, every event arrives exactly once and in order.
TEST_P(SharedStoreTest, AServerKilledMidExchangeLosesAndDoublesNothing) {
    // Held by pointer so that the test can put a new process in its place after the kill. The
    // other server runs through the whole test.
    auto one = std::make_unique<test::ServerProcess>(dir.file("root"), args());
    test::ServerProcess two(dir.file("root"), args());
    std::string prefix = new_prefix(*one, 6, "device-a");
    ASSERT_EQ(script(two, "bomber_read_battle_first.php", {{"filename", "b6.txt"}},
                     {{"X-Kabloom-Device", "device-b"}})
                  .body,
              "join+" + prefix);
    const std::string events = prefix + "pl_1_ani.txt";
    std::string received;
    // The last sequence number the reading device has really seen. It moves only together with the
    // text received.
    std::uint64_t ack = 0;
    // A lost reply is played by ignoring it: neither the text nor the ack moves on, so the next
    // read repeats the old ack and must be given the same text again.
    auto read = [&](test::ServerProcess& server, bool reply_lost) {
        RawReply reply = script(server, "bomber_read_then_empty.php", {{"filename", events}},
                                {{"X-Kabloom-Device", "device-b"}, {"X-Kabloom-Ack", std::to_string(ack)}});
        ASSERT_EQ(reply.status, 200);
        if (!reply_lost) {
            received += reply.body;
            ack = std::stoull(reply.header("X-Kabloom-Seq"));
        }
    };
    // Batch 7 appends "+7", so the text itself shows an event that is missing, doubled or out of
    // order.
    auto append = [&](test::ServerProcess& server, int batch) {
        return script(server, "bomber_keep_then_insert.php",
                      {{"filename", events}, {"content", "+" + std::to_string(batch)}},
                      {{"X-Kabloom-Device", "device-a"}, {"X-Kabloom-Batch", std::to_string(batch)}})
            .status;
    };
    std::string expected;
    for (int batch = 1; batch <= 40; ++batch) {
        expected += '+';
        expected += std::to_string(batch);
        // Odd batches go through the first server and even ones through the second, so successive
        // numbers never come from the same process.
        test::ServerProcess& writer = batch % 2 ? *one : two;
        ASSERT_EQ(append(writer, batch), 200);
        if (batch == 20) {
            // The crash takes the reply of batch 20 and of a read with it: both are sent again elsewhere.
            read(*one, true);
            // SIGKILL leaves the server no chance to finish or save anything. Batch 20 was already
            // taken through the other server, so sending it once more must be answered 200 and
            // append nothing.
            one->stop_with(SIGKILL);
            ASSERT_EQ(append(two, batch), 200);
            one = std::make_unique<test::ServerProcess>(dir.file("root"), args());
        }
        // Every third read goes through the first server and the others through the second, and
        // the reply of every seventh is lost. After batch 21 both hold: the first server's reply
        // is lost, and the read after batch 22 asks the second server with the old ack.
        read(batch % 3 ? two : *one, batch % 7 == 0);
    }
    // Collects whatever is still left in the file after the last round.
    read(two, false);
    EXPECT_EQ(received, expected);
}

// Redis stopped for 3 s: the scripts answer 503 and the server stays up; once Redis is back it serves again.
TEST_P(SharedStoreTest, ARedisOutageGives503sAndThenServiceAgain) {
    // A cluster has no single Redis process here that the test could stop, so the pointer is null.
    if (!store.redis)
        GTEST_SKIP() << "a cluster's outages are its masters' failovers, tested with the cluster client";
    test::ServerProcess server(dir.file("root"), args());
    std::string prefix = new_prefix(server, 4);
    const HeaderList write = {{"filename", prefix + "pl_1_pos.txt"}, {"content", "#pl1+1+1+no+3"}};
    // Shows that the very same write works before the outage, so the 503s below come from the
    // stopped Redis.
    ASSERT_EQ(script(server, "bomber_write_over.php", write).status, 200);

    store.redis->stop();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int refused = 0;
    // Writing a battle file and reading a slot both need the store, so both must fail for as long
    // as it is away, and each time with a proper reply.
    while (std::chrono::steady_clock::now() < until) {
        EXPECT_EQ(script(server, "bomber_write_over.php", write).status, 503);
        EXPECT_EQ(get(server, "b4.txt").status, 503);
        ++refused;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(refused, 0);
    // Plain files come from the disk and do not depend on Redis.
    EXPECT_EQ(test::raw_get(server.port(), "/A_armorix/0_level.txt").status, 200)
        << "the rest of the server still serves";

    store.redis->start();
    int status = 0;
    // Up to 200 tries with 50 ms between them give the server at least ten seconds to reconnect,
    // and the first 200 ends the loop.
    for (int i = 0; i < 200 && status != 200; ++i) {
        status = script(server, "bomber_write_over.php", write).status;
        if (status != 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
    // The text comes from the write that has just succeeded, so the check does not depend on Redis
    // keeping its data over the stop.
    EXPECT_EQ(get(server, prefix + "pl_1_pos.txt").body, "#pl1+1+1+no+3");
}

// Every server on one Redis counts the battles of all: past the budget one server's press is refused for
// the battles started through the other.
TEST_P(SharedStoreTest, TheServersOfOneRedisShareOneBudget) {
    std::vector<std::string> budget = args();
    budget.insert(budget.end(), {"--max-battles", "2"});
    test::ServerProcess one(dir.file("root"), budget);
    test::ServerProcess two(dir.file("root"), budget);
    // One battle through each server. Neither has reached two by itself, but together they use up
    // the budget.
    new_prefix(one, 1, "dev-a");
    new_prefix(two, 2, "dev-b");
    // Both servers must refuse the third battle, whichever of them started the others.
    for (test::ServerProcess* server : {&one, &two}) {
        RawReply full = script(*server, "bomber_read_battle_first.php", {{"filename", "b3.txt"}},
                               {{"X-Kabloom-Device", "dev-c"}});
        EXPECT_EQ(full.status, 503);
        EXPECT_EQ(full.body, "battle store full\n");
    }
}

// A Redis started with a small maxmemory and noeviction: once the battles fill it, what would grow it is
// answered 503 "battle store full" (not 500, nor the 503 of a Redis out of reach), and the server serves on.
TEST_P(SharedStoreTest, ARedisAtItsMaxmemoryIsAFullStore) {
    if (GetParam() == "cluster")
        GTEST_SKIP()
            << "a cluster's battles spread over its masters' maxmemory bounds; one Redis shows the refusal";
    // Replaces the Redis that SetUp started. This has to come before args(), which hands the
    // store's address to the server.
    store.redis = std::make_unique<test::RedisProcess>(
        std::vector<std::string>{"--maxmemory", "2mb", "--maxmemory-policy", "noeviction"});
    test::ServerProcess server(dir.file("root"), args());
    // 60 KiB stay below the 64 KiB limit of a request body, so a refusal comes from the store.
    // Thirty-six such texts are 2,211,840 bytes, more than the 2,097,152 of the bound.
    const std::string text(60 * 1024, 'm');
    RawReply refused;
    // 2 MiB hold fewer than 36 such files, four to a battle in each of the nine slots.
    for (int battle = 1; battle <= 9 && refused.status == 0; ++battle) {
        RawReply press = script(server, "bomber_read_battle_first.php",
                                {{"filename", "b" + std::to_string(battle) + ".txt"}},
                                {{"X-Kabloom-Device", "dev-" + std::to_string(battle)}});
        // A press stores something as well, so it may be the first request to hit the bound, and
        // it must then give the same answer as a write.
        if (press.status != 200) {
            refused = press;
            break;
        }
        ASSERT_EQ(press.body.rfind("wait+", 0), 0u) << press.body;
        const std::string prefix = press.body.substr(5);
        for (const char* file : {"gen.txt", "pl_1_pos.txt", "pl_1_ani.txt", "_pl_2_event.txt"}) {
            RawReply write =
                script(server, "bomber_write_over.php", {{"filename", prefix + file}, {"content", text}});
            if (write.status != 200) {
                refused = write;
                break;
            }
        }
    }
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "battle store full\n");
    // A file from the disk is still served, so the full store has not brought the server down.
    EXPECT_EQ(test::raw_get(server.port(), "/A_armorix/0_level.txt").status, 200);
}

// The parameter is the store's name as SetUp passes it to start(). The lambda uses it as the
// test's suffix too, so a failure names its store instead of an index.
INSTANTIATE_TEST_SUITE_P(Stores, BattleScriptsTest, ::testing::Values("memory", "redis", "cluster"),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Stores, SharedStoreTest, ::testing::Values("redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kb
