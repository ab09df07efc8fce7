// A whole headless script is outside text: run against the real game (every screen registered), it must
// end in success or a script error with a reason, never a crash, and print only lines that are JSON.
// Each input gets a fresh program and an empty data folder, so a crash replays from its input alone.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "app/settings.h"
#include "fuzz_target.h"
#include "platform/headless/headless_driver.h"
#include "platform/headless/script_line.h"

namespace {

using Words = std::vector<std::string>;

/// A script this harness does not run: long runs (a script's right, but they only slow the search) and
/// screenshots (they write files wherever the script names).
bool skipped(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        Words w;
        try {
            w = kb::headless::split_script_line(line);
        } catch (const kb::headless::ScriptError&) {
            return false;  // the driver stops here with a script error
        }
        if (w.empty())
            continue;
        if (w[0] == "screenshot")
            return true;
        if ((w[0] == "step" || w[0] == "run") && w.size() == 2) {
            char* end = nullptr;
            const double v = std::strtod(w[1].c_str(), &end);
            if (v > (w[0] == "step" ? 120.0 : 2.0))
                return true;
        }
    }
    return false;
}

const std::string& data_folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kabloom-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    const std::string script(kb::fuzz::as_text(data, size));
    if (skipped(script))
        return 0;
    std::filesystem::remove_all(data_folder() + "/private");
    kb::app::ParsedSettings parsed =
        kb::app::parse_settings(Words{"--headless", "--seed", "3", "--data-dir", data_folder() + "/private"});
    constexpr float kDt = 1.0f / 60.0f;
    kb::app::Runtime runtime(kb::app::RuntimeConfig::from(parsed.settings));
    runtime.start(kDt);
    std::ostringstream out, err;
    kb::headless::HeadlessDriver driver(runtime.engine(), runtime.services(), kDt, out, err);
    std::istringstream in(script);
    const int status = driver.run(in);
    require(status == 0 || status == kb::headless::HeadlessDriver::kScriptFailed, "exit 0 or 2");
    if (status != 0)
        require(err.str().find("kabloom: script line ") != std::string::npos, "a failure says where");
    std::istringstream printed(out.str());
    std::string line;
    while (std::getline(printed, line))
        require(nlohmann::json::accept(line), "every printed line is JSON");
    return 0;
}
