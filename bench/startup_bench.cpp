// Start-up of the windowed program: from starting the process to its first frame on screen, and where the
// time goes. Each run is a fresh process (the art painted on first use is then not painted yet), spawned
// by this program with --once; the figures are medians over the runs. The runs share one data folder,
// which an uncounted first start has filled as a player's first start does (the preferences and what the
// renderer choice found), so each is a later start; --fresh gives every run an empty folder of its own,
// a first start.
//
//   startup_bench [--runs N] [--size WxH] [--fresh] [--compare CMD ARGS...]   # needs a display (DISPLAY,
//                                              # e.g. under Xvfb) or SDL_VIDEODRIVER=offscreen
//   startup_bench --memory [--runs N] [--size WxH] [--compare CMD ARGS...]   # over a tour of every screen
//   startup_bench --busy [--frames N] [--size WxH]   # work per frame of a busy tank screen
//
// --memory opens the window in a fresh process, shows each screen for half a second of frames, and
// prints the process's peak resident size and the peak heap in use (malloc's count: the game's own data
// and, with SDL's software renderer, its textures; with a GL driver drawing on the processor, that
// driver's too); the medians of up to five runs. --memory-once is one such tour in this process, printing
// "peak_rss_mib peak_heap_mib" (what each of those runs is, and what heaptrack can be run on).
//
// --compare runs another SDL program (SDL's own testsprite2, say) in turns with ours, with
// present_probe loaded into it: its time from spawning to its first frame on screen, or its peak resident
// size after as many frames as the memory tour draws, measured as ours is.
//
// --busy shows a busy tank screen (about 650 pictures: quarter tiles, tanks, shells, grass, power-ups,
// explosions and the side panels) in the window for N frames (default 600), with the renderer the window
// chooses, and prints the frame work's median, p95, p99 and largest (what --frame-stats writes).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/sdl/window.h"
#include "platform/services/device_settings.h"
#include "support/busy_tank_field.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/// The program as it starts, on the data folder given, or on an empty one of its own that goes with it.
struct Program {
    explicit Program(const std::string& size, const std::string& data_dir = {})
        : dir(data_dir.empty() ? make_dir() : data_dir),
          own_dir(data_dir.empty()),
          parsed(kb::app::parse_settings(
              std::vector<std::string>{"--data-dir", dir, "--seed", "1", "--size", size})),
          runtime(kb::app::RuntimeConfig::from(parsed.settings)) {
        runtime.start(1.0f / 60.0f);
        options.width = parsed.settings.width;
        options.height = parsed.settings.height;
        // As the program does: the renderer choice starts from what the last run found.
        kb::DeviceSettings& device = runtime.services().device();
        options.remembered_renderer = device.renderer();
        options.on_renderer_found = [&device](const std::string& found) { device.set_renderer(found); };
    }
    ~Program() {
        if (own_dir)
            std::filesystem::remove_all(dir);
    }
    static std::string make_dir() {
        std::string d = (std::filesystem::temp_directory_path() / "kabloom-startup-XXXXXX").string();
        if (!::mkdtemp(d.data()))
            std::abort();
        return d;
    }

    std::string dir;
    bool own_dir;
    kb::app::ParsedSettings parsed;
    kb::app::Runtime runtime;
    kb::sdl::WindowOptions options;
};

/// One start in this process: prints "runtime_ms first_frame_ms" (from main) when the first frame is up.
int run_once(const std::string& size, const std::string& data_dir) {
    const Clock::time_point start = Clock::now();
    Program program(size, data_dir);
    kb::app::Runtime& runtime = program.runtime;
    const double runtime_ms = ms_since(start);
    kb::sdl::WindowOptions& options = program.options;
    options.max_frames = 1;
    options.on_first_frame = [&] {
        std::printf("%.2f %.2f\n", runtime_ms, ms_since(start));
        std::fflush(stdout);
    };
    return kb::sdl::run_window(runtime.engine(), options, [&runtime](float dt) { runtime.tick(dt); });
}

/// A field of /proc/self/status in MiB ("VmHWM", "VmRSS").
double status_mib(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string name;
    double kib = 0;
    while (in >> name) {
        if (name == field + ":") {
            in >> kib;
            return kib / 1024.0;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// The memory tour shows each of its screens for this many frames, and the home screen again at the end.
constexpr int kFramesEach = 30;
constexpr int kTourScreens = 10;
constexpr int kTourFrames = kFramesEach * (kTourScreens + 1);

/// Shows every screen for 30 frames, then prints the memory figures.
int memory_tour(const std::string& size, const std::string& data_dir) {
    Program program(size, data_dir);
    kb::app::Runtime& runtime = program.runtime;
    const std::array<std::string, kTourScreens> screens = {
        "home_bomb",  "Bando_Play", "bomber_Bando_Play", "MainMenu",          "Bando_Play_new",
        "Bando_Menu", "GamePlay",   "BanDo_Play",        "multi_list_battle", "Home"};
    kb::sdl::WindowOptions& options = program.options;
    options.max_frames = kTourFrames;
    int frame = 0;
    std::size_t peak_heap = 0;
    const int rc = kb::sdl::run_window(runtime.engine(), options, [&](float dt) {
        // Sampled before each frame's work, so the previous frame's drawing is in it.
        const struct mallinfo2 heap = mallinfo2();
        peak_heap = std::max(peak_heap, heap.uordblks + heap.hblkhd);
        if (frame % kFramesEach == 0 && frame / kFramesEach < static_cast<int>(screens.size()))
            runtime.engine().load_scene(screens[static_cast<std::size_t>(frame / kFramesEach)]);
        ++frame;
        runtime.tick(dt);
    });
    // "peak_rss_mib peak_heap_mib", read by the parent process.
    std::printf("%.1f %.1f\n", status_mib("VmHWM"), static_cast<double>(peak_heap) / (1024.0 * 1024.0));
    return rc;
}

/// Shows the busy tank screen for `frames` frames and prints the frame statistics the window wrote.
int busy_screen(const std::string& size, int frames) {
    Program program(size);
    kb::app::Runtime& runtime = program.runtime;
    kb::Engine& engine = runtime.engine();
    kb::sdl::WindowOptions& options = program.options;
    options.max_frames = frames;
    options.frame_stats_file = program.dir + "/frames.json";
    bool built = false;
    const int rc = kb::sdl::run_window(engine, options, [&](float dt) {
        if (!built) {
            // On the screen the window laid out, in place of the home screen's objects.
            for (kb::GameObject* o : engine.objects())
                engine.destroy(*o);
            engine.frame(dt);
            kb::test::build_busy_tank_field(engine, engine.screen().width, engine.screen().height);
            built = true;
        }
        engine.frame(dt);
    });
    std::ifstream in(options.frame_stats_file);
    std::string line;
    std::getline(in, line);
    std::printf("busy tank screen, %d frames: %s\n", frames, line.c_str());
    return rc;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/// One fresh process of `argv` (with `env` added to this program's environment): the first line it
/// writes to `fd` and the time from spawning it to that line. Empty text when it wrote none or failed.
struct Spawned {
    std::string line;
    double ms = 0;
};
Spawned spawn_until_line(const std::vector<std::string>& argv, const std::vector<std::string>& env, int fd) {
    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reading end is closed first: it may be the very descriptor the line is to come on.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, out[1], fd);
    std::vector<std::string> args = argv, vars = env;
    for (char** e = environ; *e; ++e)
        vars.emplace_back(*e);
    std::vector<char*> child_argv, child_env;
    for (std::string& a : args)
        child_argv.push_back(a.data());
    for (std::string& v : vars)
        child_env.push_back(v.data());
    child_argv.push_back(nullptr);
    child_env.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point spawned = Clock::now();
    const int rc =
        posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, child_argv.data(), child_env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return {};
    }
    Spawned result;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        result.line += c;
    result.ms = ms_since(spawned);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return result;
}

/// The environment that makes another SDL program stop after its frame `frames` and report its peak RSS.
std::vector<std::string> probe_env(int frames) {
    return {std::string("LD_PRELOAD=") + KABLOOM_PRESENT_PROBE, "KABLOOM_PROBE_FD=3",
            "KABLOOM_PROBE_FRAMES=" + std::to_string(frames)};
}
}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::string size = "1280x720";
    bool once = false;
    bool memory = false;
    bool memory_once = false;
    bool busy = false;
    bool fresh = false;
    std::string data_dir;
    int frames = 600;
    std::vector<std::string> compare;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--once")
            once = true;
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--size" && i + 1 < argc)
            size = argv[++i];
        else if (a == "--memory")
            memory = true;
        else if (a == "--memory-once")
            memory_once = true;
        else if (a == "--busy")
            busy = true;
        else if (a == "--fresh")
            fresh = true;
        else if (a == "--data-dir" && i + 1 < argc)
            data_dir = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--compare") {
            compare.assign(argv + i + 1, argv + argc);
            break;
        }
    }
    if (memory_once)
        return memory_tour(size, data_dir);
    if (busy)
        return busy_screen(size, frames);
    if (once)
        return run_once(size, data_dir);

    // Fresh processes of this program and of the other one, alternating.
    const std::string self = "/proc/self/exe";
    // One data folder for every run, filled by a first start that is not counted.
    std::vector<std::string> in_folder;
    std::string shared_dir;
    if (!fresh) {
        shared_dir = Program::make_dir();
        in_folder = {"--data-dir", shared_dir};
        std::vector<std::string> first = {self, "--once", "--size", size};
        first.insert(first.end(), in_folder.begin(), in_folder.end());
        if (spawn_until_line(first, {}, STDOUT_FILENO).line.empty()) {
            std::fprintf(stderr, "startup_bench: the first start failed (no window?)\n");
            std::filesystem::remove_all(shared_dir);
            return 1;
        }
    }
    struct RemoveFolder {
        std::string dir;
        ~RemoveFolder() {
            if (!dir.empty())
                std::filesystem::remove_all(dir);
        }
    } remove_folder{shared_dir};
    auto child = [&](std::vector<std::string> argv) {
        argv.insert(argv.end(), in_folder.begin(), in_folder.end());
        return argv;
    };
    if (memory) {
        std::vector<double> rss, heap, other_rss;
        for (int r = 0; r < std::min(runs, 5); ++r) {
            const Spawned mine =
                spawn_until_line(child({self, "--memory-once", "--size", size}), {}, STDOUT_FILENO);
            double peak = 0, in_use = 0;
            if (std::sscanf(mine.line.c_str(), "%lf %lf", &peak, &in_use) != 2) {
                std::fprintf(stderr, "startup_bench: memory run %d failed (no window?)\n", r);
                return 1;
            }
            rss.push_back(peak);
            heap.push_back(in_use);
            if (!compare.empty()) {
                const Spawned other = spawn_until_line(compare, probe_env(kTourFrames), 3);
                if (other.line.empty()) {
                    std::fprintf(stderr, "startup_bench: %s did not draw %d frames\n", compare[0].c_str(),
                                 kTourFrames);
                    return 1;
                }
                other_rss.push_back(std::atof(other.line.c_str()) / 1024.0);
            }
        }
        std::printf(
            "a tour of every screen (%d frames), median of %zu runs: peak RSS %.1f MiB, peak heap in "
            "use %.1f MiB\n",
            kTourFrames, rss.size(), median(rss), median(heap));
        if (!other_rss.empty())
            std::printf("  %s, %d frames: peak RSS %.1f MiB (ours %.2fx)\n", compare[0].c_str(), kTourFrames,
                        median(other_rss), median(rss) / median(other_rss));
        return 0;
    }

    std::vector<double> to_frame, runtime, in_main, other;
    for (int r = 0; r < runs; ++r) {
        const Spawned mine = spawn_until_line(child({self, "--once", "--size", size}), {}, STDOUT_FILENO);
        double rt = 0, main_ms = 0;
        if (std::sscanf(mine.line.c_str(), "%lf %lf", &rt, &main_ms) != 2) {
            std::fprintf(stderr, "startup_bench: run %d failed (no window?)\n", r);
            return 1;
        }
        to_frame.push_back(mine.ms);
        runtime.push_back(rt);
        in_main.push_back(main_ms);
        if (!compare.empty()) {
            const Spawned theirs = spawn_until_line(compare, probe_env(1), 3);
            if (theirs.line.empty()) {
                std::fprintf(stderr, "startup_bench: %s drew no frame\n", compare[0].c_str());
                return 1;
            }
            other.push_back(theirs.ms);
        }
    }
    std::printf("start to first frame (process start to frame on screen), median of %d runs: %.1f ms\n", runs,
                median(to_frame));
    std::printf("  in main: engine, services and Home built %.1f ms; first frame on screen %.1f ms\n",
                median(runtime), median(in_main));
    std::printf("  best run %.1f ms, worst %.1f ms\n", *std::min_element(to_frame.begin(), to_frame.end()),
                *std::max_element(to_frame.begin(), to_frame.end()));
    if (!other.empty())
        std::printf("  %s, runs alternating with ours: %.1f ms (ours %.2fx)\n", compare[0].c_str(),
                    median(other), median(to_frame) / median(other));
    return 0;
}
