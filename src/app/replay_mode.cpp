/*
 * Plays a recorded run through to its last frame and checks that it ends in the same state. The
 * file is read first, then a runtime is built from the settings it carries, with its preferences
 * in a temporary folder. ReplayPlayer feeds that runtime frame by frame, inside the caller's
 * window or in a plain loop. The closing screen line and digest are taken while the runtime still
 * exists, then printed and compared with the recorded pair.
 */
#include "app/replay_mode.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/log_output.h"
#include "app/replay_digest.h"
#include "app/replay_file.h"
#include "app/replay_player.h"
#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/utf8.h"
#include "platform/headless/headless_driver.h"

namespace kb::app {

namespace {

/// A fresh folder for the replay's preferences, removed when the replay ends.
class ScratchFolder {
  public:
    // mkdtemp replaces the X's inside the buffer itself and makes the folder. If it fails, path_
    // stays empty, which run_replay() checks before going on.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kabloom-replay-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string line_of(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int run_replay(const AppSettings& settings, const ReplayWindow& window) {
    ReadReplay read = read_replay_file(settings.replay);
    if (read.error) {
        std::cerr << "kabloom: " << valid_utf8(read.error->message()) << "\n";
        return headless::HeadlessDriver::kScriptFailed;
    }
    const ReplayFile& file = *read.file;
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        std::cerr << "kabloom: cannot make a folder for the replay's preferences\n";
        return 1;
    }
    const AppSettings played = ReplayPlayer::settings_for(file, settings, scratch.path());
    int status = 0;
    std::string screen, digest;
    {
        // Destruction order matters here: the player goes first, as its destructor still reaches
        // into the runtime, then the log file, then the runtime. The scratch folder outlives all
        // three.
        Runtime runtime(RuntimeConfig::from(played));
        // A replay in a window logs as a window run does (the player's data folder, not the scratch one).
        std::unique_ptr<LogFile> log_file;
        if (window)
            log_file = route_log(runtime.engine().log(), settings);
        ReplayPlayer player(file, runtime);
        if (window) {
            // At the recorded pace: each frame waits until its recorded time has passed.
            using Clock = std::chrono::steady_clock;
            auto due = Clock::now();
            status = window(runtime, played, [&] {
                // Read before play_frame(), which moves on to the next frame.
                const float dt = player.next_dt();
                if (!player.play_frame())
                    return false;
                // Deadlines add up from the start, not from each wake-up, so oversleeping does not
                // accumulate: two frames of 0.02 s are due at 20 ms and 40 ms, however late the
                // first one woke.
                due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
                std::this_thread::sleep_until(due);
                return true;
            });
            // The picture was the watcher's window; the run ends on the recorded one.
            player.restore_surface();
        } else {
            while (player.play_frame()) {
            }
        }
        if (player.frames_played() < player.frame_count()) {
            std::cerr << "kabloom: the replay was stopped at frame " << player.frames_played() << " of "
                      << player.frame_count() << "\n";
            status = 1;
        }
        screen = line_of(headless::HeadlessDriver::screen_line(runtime.engine(), runtime.services()));
        digest = line_of(state_digest(runtime.engine()));
    }
    std::cout << screen << "\n" << digest << "\n";
    std::cout.flush();
    // Parsing into plain json sorts the object keys, so the order ordered_json printed them in
    // does not matter; the stored strings have to be in that sorted form too.
    if (status == 0 && (nlohmann::json::parse(screen).dump() != file.final_screen ||
                        nlohmann::json::parse(digest).dump() != file.final_digest)) {
        std::cerr << "kabloom: the replay ended differently from its recording\n";
        status = 1;
    }
    return status;
}

}  // namespace kb::app
