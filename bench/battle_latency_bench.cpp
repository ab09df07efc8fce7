// How late player 1's bombs show on player 2, over a line with a delay each way: player 1 is a headless
// engine in this process stepped at 60 frames a second of wall time, player 2 the real program with
// `--realtime`, both through a loopback proxy in front of a real kabloom-server. Player 1 walks up two
// cells from its corner, places a bomb, walks back and waits for the explosion, again and again; player 2's
// script waits for each bomb figure and prints its state at once, and this program notes the moment each of
// those lines arrives. Not a test: it prints figures.
//
//   battle_latency_bench [--bombs 50] [--delay-ms 100] [--enemy-seconds 8] [--seed 7] [--drop-every 0]
//                        [--swallow-every 0] [--step-delays 60,100] [--logs FOLDER]
//
// `--drop-every N` loses the reply of every Nth request for the play files on the way back (the request
// still does its work), as a poor connection would. `--swallow-every N` loses it without closing the
// connection, so only the client's time-out ends the wait. `--logs FOLDER` keeps, per run, the server's line
// of every request there (`server-N.log`, N counting the runs).
//
// Figures:
// - bomb latency: from `DatBomb` on player 1 to player 2's state line showing the bomb figure (median,
//   95th percentile, largest); the line comes at the end of the frame that made the figure, so this is an
//   upper bound by the time a line takes through a pipe;
// - frames after the reply: from the proxy handing player 2 the reply that carries the bomb to that line,
//   in frames of 1/60 s;
// - the largest step of a remote figure's picture in one frame, in cells: player 1's figure and the enemy
//   copies on player 2 (the enemies walk for `--enemy-seconds`, then leave), player 2's figure on player 1
//   (player 2 walks two cells down and back and two left and back, stopping between, during that time).
//   `--step-delays 60,100` runs the whole once for each delay each way and ends with a table of these
//   steps, one row a delay.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/battle_module.h"
#include "battle/exchange/battle_messages.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/real_round/player_1_2_action.h"
#include "battle/match/real_round/player_1_action.h"
#include "battle/match/real_round/player_1_bomb.h"
#include "session/session_test_support.h"
#include "support/loopback_proxy.h"
#include "support/server_process.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using namespace kb;
using namespace kb::battle;

constexpr double kFrameMs = 1000.0 / 60.0;

struct Options {
    int bombs = 50;
    int delay_ms = 100;
    int enemy_seconds = 8;
    int seed = 7;
    int drop_every = 0;
    std::vector<int> step_delays;  ///< one run a delay, then a table of the pictures' steps
    int swallow_every = 0;
    std::string logs;  ///< a folder for each run's server log; empty: none kept
};

/// "60,100" as {60, 100}; values below 0 count as 0.
std::vector<int> delays_in(const std::string& text) {
    std::vector<int> out;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        out.push_back(std::max(0, std::atoi(text.substr(at, comma - at).c_str())));
        at = comma + 1;
    }
    return out;
}

/// Takes `--swallow-every N`; false for any other flag.
bool parse_swallow_option(Options& o, const std::string& flag, int value) {
    if (flag != "--swallow-every")
        return false;
    o.swallow_every = std::max(0, value);
    return true;
}

/// Sets the proxy to swallow the reply of every Nth request for the play files.
void swallow_replies(test::LoopbackProxy& proxy, const Options& o) {
    if (o.swallow_every > 0)
        proxy.swallow_replies(1 << 30, test::every_nth_play_request(o.swallow_every));
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--bombs")
            o.bombs = std::max(1, value);
        else if (flag == "--delay-ms")
            o.delay_ms = std::max(0, value);
        else if (flag == "--enemy-seconds")
            o.enemy_seconds = std::max(0, value);
        else if (flag == "--seed")
            o.seed = value;
        else if (flag == "--drop-every")
            o.drop_every = std::max(0, value);
        else if (flag == "--step-delays")
            o.step_delays = delays_in(argv[i + 1]);
        else if (parse_swallow_option(o, flag, value))
            continue;
        else if (flag == "--logs")
            o.logs = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            std::exit(2);
        }
    }
    return o;
}

/// A child program whose standard output is read a line at a time as it comes, each line with the moment
/// it arrived.
class LineReader {
  public:
    struct Line {
        Clock::time_point at;
        std::string text;
    };

    explicit LineReader(const std::vector<std::string>& args) {
        const test::SpawnedProgram started = test::spawn_with_output(args);
        pid_ = started.pid;
        fd_ = started.output;
        reader_ = std::thread([this] { read_loop(); });
    }
    ~LineReader() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
        ::close(fd_);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// Waits up to `seconds` for the program to end; its exit status, or -1.
    int wait(int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (running() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return exit_status_;
    }
    /// False once the program has ended (its status is then kept).
    bool running() {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        reader_.join();
        return false;
    }
    std::vector<Line> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void read_loop() {
        std::string pending;
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            const Clock::time_point at = Clock::now();
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::lock_guard lock(mutex_);
                lines_.push_back({at, pending.substr(0, end)});
                pending.erase(0, end + 1);
            }
        }
    }

    pid_t pid_ = -1;
    int exit_status_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<Line> lines_;
};

/// Player 2's walk inside its corner while the enemies walk, with a stop before each turn: two cells down
/// from (15, 9) and back, then two cells left and back.
std::string player2_walk() {
    std::string s;
    for (const char* key : {"Down", "Up", "Left", "Right"}) {
        s += "key down ";
        s += key;
        s += "\nrun 0.5\nkey up ";
        s += key;
        s += "\nrun 0.4\n";
    }
    return s;
}

/// Player 2's script: into battle 3, its walk while the enemies walk, then each bomb figure of player 1 in
/// turn, its state printed the moment it shows; at the end the map builder's state.
std::string player2_script(const Options& o) {
    std::string s =
        "click Kabloom\nrun 0.5\ntap go_2_player\nwait-scene multi_list_battle 5\n"
        "wait-text \"Battle 3\\n1 online\" 20\ntap go_3\nwait-scene play_multi_2 20\n"
        "wait-state player_2_gen_stone gen_status true 20\n" +
        player2_walk();
    for (int k = 1; k <= o.bombs; ++k) {
        s += "wait-state player_2_event bombs_seen ";
        s += std::to_string(k);
        s += " 30\nstate player_2_event\n";
    }
    s += "state player_2_gen_stone\n";
    return s;
}

/// Player 1's frames at 60 a second of wall time.
class Pacer {
  public:
    explicit Pacer(test::TestWorld& world) : world_(world), next_(Clock::now()) {}
    void frame() {
        world_.step();
        next_ += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next_);
    }
    /// Frames until `done` (at most `frames`); true when it held.
    bool until(const std::function<bool()>& done, int frames = 3600) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }

  private:
    test::TestWorld& world_;
    Clock::time_point next_;
};

bool at(const player_1_action& p, int c, int r) {
    const Vec3 q = p.game_object().position();
    return q.x == static_cast<float>(c) && q.y == static_cast<float>(r) && !p.walker.move_status;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

/// The bombs placed in an event text of player 1.
int placed_bombs_in(std::string_view text) {
    int bombs = 0;
    for (const Section& section : split_sections(text)) {
        if (section.word != "bom")
            continue;
        for (const std::string& item : section.items) {
            const std::optional<BombEvent> ev = parse_bomb_item(item);
            if (ev && ev->placed)
                ++bombs;
        }
    }
    return bombs;
}

/// What the proxy saw of player 1's event file: the appends that carried placed bombs (when each came in)
/// and the reads that brought them to player 2 (when each reply went back).
struct BombTraffic {
    struct Moment {
        Clock::time_point at;
        int bombs;
    };
    std::mutex mutex;
    std::vector<Moment> appends, reads;

    void heard(const test::RawHttpMessage& request, const test::RawHttpMessage& reply,
               Clock::time_point came) {
        const std::string file = suffixes::kPlayer1Events;
        if (request.start_line.find(file) == std::string::npos &&
            request.body.find(file) == std::string::npos)
            return;
        int sent = 0;
        for (const auto& field : test::parse_form(request.body))
            sent += placed_bombs_in(field.second);
        const int brought = placed_bombs_in(reply.body);
        std::lock_guard lock(mutex);
        if (sent > 0)
            appends.push_back({came, sent});
        if (brought > 0)
            reads.push_back({Clock::now(), brought});
    }
    /// The moment of the one that carried the `k`-th bomb (from 1).
    std::optional<Clock::time_point> carrying(const std::vector<Moment>& moments, int k) {
        std::lock_guard lock(mutex);
        int seen = 0;
        for (const Moment& m : moments) {
            seen += m.bombs;
            if (seen >= k)
                return m.at;
        }
        return std::nullopt;
    }
};

/// The largest step of each remote figure's picture in one frame over a run, cells.
struct PictureSteps {
    float player_1_on_2 = 0.0f;
    float enemies_on_2 = 0.0f;
    float player_2_on_1 = 0.0f;
};

/// Writes the server's request lines into `folder`, numbered by run.
void keep_server_log(const std::string& folder, const test::ServerProcess& server) {
    static int run_number = 0;
    ++run_number;
    if (std::FILE* out =
            std::fopen((folder + "/server-" + std::to_string(run_number) + ".log").c_str(), "w")) {
        for (const std::string& line : server.lines())
            std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
}

int run(const Options& o, PictureSteps* steps = nullptr) {
    test::TempDir root, player2_dir;
    test::ServerProcess server(
        root.path(), o.logs.empty() ? std::vector<std::string>{"--quiet"} : std::vector<std::string>{});
    test::LoopbackProxy proxy(server.port());
    proxy.set_delays(std::chrono::milliseconds(o.delay_ms), std::chrono::milliseconds(o.delay_ms));
    BombTraffic traffic;
    proxy.observe_replies([&](const test::RawHttpMessage& request, const test::RawHttpMessage& reply,
                              Clock::time_point came) { traffic.heard(request, reply, came); });
    if (o.drop_every > 0)
        proxy.drop_replies(1 << 30, test::every_nth_play_request(o.drop_every));
    swallow_replies(proxy, o);
    const std::string battle = proxy.base_url() + "bomber_file/";

    test::TestWorld world(static_cast<std::uint64_t>(o.seed), [&](ServiceBundleConfig& c) {
        c.services.battle_server = battle;
        c.http.total_timeout_ms = 3000;
    });
    session::test::prepare(world);
    register_module(world.engine);
    world.engine.load_scene_now("Home");
    world.step();
    Pacer pace(world);

    world.engine.load_scene_now("multi_list_battle");
    if (!pace.until([&] { return session::test::text_of(world.engine, "go_3") == "Battle 3\n0 online"; })) {
        std::fprintf(stderr, "the lobby never listed battle 3\n");
        return 1;
    }
    session::test::tap(world, "go_3");
    if (!pace.until([&] { return world.engine.find("group_waiting_pl2") != nullptr; })) {
        std::fprintf(stderr, "player 1 never waited in battle 3\n");
        return 1;
    }

    const std::string script_path = player2_dir.write("script.txt", player2_script(o));
    LineReader player2({KABLOOM_BINARY, "--headless", "--realtime", "--seed", "3", "--data-dir",
                        player2_dir.file("data"), "--script", script_path, "--battle-server", battle});
    if (!pace.until([&] {
            GamePlay_multi* m = GamePlay_multi::instances.get();
            return world.engine.screen_name() == "play_multi" && m && m->start_game;
        })) {
        std::fprintf(stderr, "player 2 never reported ready\n");
        return 1;
    }
    // The enemies walk (and player 2 takes its walk) before the first bomb; then they leave the field, so
    // that none meets a player by chance (their copies go with the empty items of the next report).
    pace.until([] { return false; }, o.enemy_seconds * 60);
    if (player_1_action* p = player_1_action::instances.get()) {
        for (const Ref<GameObject>& enemy : p->list_Enemy) {
            if (GameObject* e = enemy.get())
                world.engine.destroy(*e);
        }
    }

    std::vector<Clock::time_point> placed;
    player_1_action* p1 = player_1_action::instances.get();
    for (int k = 1; k <= o.bombs; ++k) {
        p1 = player_1_action::instances.get();
        if (p1 == nullptr || p1->player_1_die_status || !player2.running()) {
            std::fprintf(stderr, "the match ended after %d bombs\n", k - 1);
            break;
        }
        // Two cells up (let go past the middle of the second, so the walk ends on it), a bomb, back down.
        p1->press_UP();
        const bool up = pace.until([&] { return p1->game_object().position().y > 2.5f; }, 600);
        p1->release_direction();
        if (!up || !pace.until([&] { return at(*p1, 1, 3); }, 600)) {
            const Vec3 q = p1->game_object().position();
            std::fprintf(stderr, "player 1 never reached (1, 3) for bomb %d: at (%.2f, %.2f)%s\n", k, q.x,
                         q.y, p1->walker.move_status ? ", walking" : "");
            break;
        }
        p1->DatBomb();
        placed.push_back(Clock::now());
        p1->press_Down();
        if (!pace.until([&] { return at(*p1, 1, 1) && player_1_bomb::instances.get() == nullptr; }, 600)) {
            std::fprintf(stderr, "bomb %d never went off with player 1 back in its corner\n", k);
            break;
        }
        // The flames die down before player 1 walks into their cells again.
        pace.until([] { return false; }, 60);
    }
    // Player 1 plays on while player 2 prints its last lines.
    for (int i = 0; i < 60 * 20 && player2.running(); ++i)
        pace.frame();
    const int status = player2.wait(5);
    if (!o.logs.empty())
        keep_server_log(o.logs, server);
    const float p2_on_p1 =
        player_1_2_action::instances.get() ? player_1_2_action::instances->smoother.largest_step : 0.0f;

    std::vector<double> latency, to_append, append_to_reply, after_reply;
    float p1_on_p2 = 0.0f, enemies_on_p2 = 0.0f;
    std::size_t k = 0;
    for (const LineReader::Line& line : player2.lines()) {
        const Json j = Json::parse(line.text, nullptr, false);
        if (!j.is_object())
            continue;
        if (j.contains("enemy_largest_step"))
            enemies_on_p2 = j["enemy_largest_step"].get<float>();
        if (!j.contains("bombs_seen"))
            continue;
        p1_on_p2 = j.value("player_1_largest_step", 0.0f);
        if (k >= placed.size())
            continue;
        latency.push_back(ms_between(placed[k], line.at));
        const int n = static_cast<int>(k) + 1;
        const std::optional<Clock::time_point> append = traffic.carrying(traffic.appends, n);
        const std::optional<Clock::time_point> read = traffic.carrying(traffic.reads, n);
        if (append && read) {
            to_append.push_back(ms_between(placed[k], *append));
            append_to_reply.push_back(ms_between(*append, *read));
        }
        if (read)
            after_reply.push_back(ms_between(*read, line.at) / kFrameMs);
        ++k;
    }

    std::printf(
        "delay %d ms each way, %zu bombs placed, %zu seen on player 2 (player 2 exit %d), %d replies lost\n",
        o.delay_ms, placed.size(), latency.size(), status, proxy.dropped() + proxy.swallowed());
    if (latency.size() < placed.size()) {
        // Player 2 stops reading by the rules once it has died, and every device once the match is over:
        // a short run says which, as player 1 saw it.
        const player_1_action* last = player_1_action::instances.get();
        const GamePlay_multi* match = GamePlay_multi::instances.get();
        std::printf("  short run: player 2 %s on player 1's side, the match %s there\n",
                    last && last->player_2_die_status ? "died" : "did not die",
                    match && match->game_finish ? "ended" : "went on");
    }
    std::printf("bomb latency ms: median %.0f  p95 %.0f  max %.0f  min %.0f\n", percentile(latency, 0.5),
                percentile(latency, 0.95), percentile(latency, 1.0), percentile(latency, 0.0));
    std::printf("  placed -> append at the proxy ms: median %.0f  max %.0f\n", percentile(to_append, 0.5),
                percentile(to_append, 1.0));
    std::printf("  append at the proxy -> carrying read reply ms: median %.0f  max %.0f\n",
                percentile(append_to_reply, 0.5), percentile(append_to_reply, 1.0));
    std::printf("frames from the carrying reply to the figure: median %.2f  max %.2f\n",
                percentile(after_reply, 0.5), percentile(after_reply, 1.0));
    std::printf(
        "largest step of a remote picture in one frame, cells: player 1 on player 2 %.3f, "
        "enemies on player 2 %.3f, player 2 on player 1 %.3f\n",
        p1_on_p2, enemies_on_p2, p2_on_p1);
    if (steps != nullptr)
        *steps = PictureSteps{p1_on_p2, enemies_on_p2, p2_on_p1};
    return latency.size() == placed.size() && !placed.empty() ? 0 : 1;
}

/// One run for each of `--step-delays`, then their pictures' steps side by side.
int run_step_table(const Options& o) {
    std::vector<std::pair<int, PictureSteps>> rows;
    int status = 0;
    for (const int delay : o.step_delays) {
        Options one = o;
        one.delay_ms = delay;
        PictureSteps steps;
        status |= run(one, &steps);
        rows.emplace_back(delay, steps);
    }
    std::printf("largest step of a remote picture in one frame, cells\n");
    std::printf(
        "delay ms each way | player 1 on player 2 | enemies on player 2 | player 2 on player 1 | any\n");
    for (const auto& [delay, s] : rows) {
        std::printf("%17d | %20.3f | %19.3f | %20.3f | %.3f\n", delay, s.player_1_on_2, s.enemies_on_2,
                    s.player_2_on_1, std::max({s.player_1_on_2, s.enemies_on_2, s.player_2_on_1}));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);
    return o.step_delays.empty() ? run(o) : run_step_table(o);
}
