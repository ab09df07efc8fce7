// Runs the built `kabloom` program in its headless mode on a script, on a fresh data folder, and collects
// its JSON lines, standard error and exit status.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace kb::test {

struct KabloomOutcome {
    int status = -1;                     ///< exit status; -1 when the program died on a signal
    std::vector<nlohmann::json> lines;   ///< standard output, one JSON object a line
    std::vector<std::string> bad_lines;  ///< output lines that are not JSON
    std::string err;                     ///< standard error

    /// The diagnostic lines printed by `log` commands, in order.
    std::vector<std::string> log_lines() const;
    /// The `screen` lines, in order.
    std::vector<nlohmann::json> screens() const;
    /// The object lines (from `dump` and `find`) of shown buttons, in order.
    std::vector<nlohmann::json> shown_buttons() const;
};

/// Runs `kabloom --headless --seed SEED --data-dir DIR/data --script FILE` with `script` and `extra_args`
/// after them. The data folder is removed first, so every run starts as a first start. Several may run at
/// once, each in a folder of its own.
KabloomOutcome run_kabloom(const TempDir& dir, const std::string& script, int seed = 1,
                           const std::vector<std::string>& extra_args = {});

/// Runs `kabloom` with exactly `args` (no data folder of its own), after `environment` (shell words such
/// as "SDL_VIDEODRIVER=dummy", or empty).
KabloomOutcome run_kabloom_with(const TempDir& dir, const std::vector<std::string>& args,
                                const std::string& environment = {});

/// Log lines that tell of a fault in the program's own wiring: a template or scene that is not registered,
/// or an object that a screen expected and did not find. Empty when there is none.
std::vector<std::string> wiring_faults(const KabloomOutcome& outcome);

}  // namespace kb::test
