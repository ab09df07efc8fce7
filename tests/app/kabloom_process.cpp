/*
 * Builds a shell command for the program, runs it to its end and turns the captured files into a
 * KabloomOutcome. run_kabloom prepares an empty data folder and a script file, then hands over to
 * run_kabloom_with, which does the running and parsing. The outcome's methods and wiring_faults
 * only filter what was collected, so they can be called repeatedly and in any order. Output files
 * have fixed names inside the given folder, so runs that overlap need separate folders.
 */
#include "app/kabloom_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kb::test {

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<std::string> KabloomOutcome::log_lines() const {
    std::vector<std::string> out;
    for (const nlohmann::json& line : lines) {
        // Objects whose "log" is not a string are passed over, since converting them to
        // std::string would throw.
        if (line.is_object() && line.contains("log") && line["log"].is_string())
            out.push_back(line["log"]);
    }
    return out;
}

std::vector<nlohmann::json> KabloomOutcome::screens() const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : lines) {
        // Both keys are required; a line with only one of them is not counted as a screen.
        if (line.is_object() && line.contains("screen") && line.contains("frame"))
            out.push_back(line);
    }
    return out;
}

std::vector<nlohmann::json> KabloomOutcome::shown_buttons() const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : lines) {
        // is_object() must come first, because value() throws on anything that is not an object. A
        // missing key counts as false.
        if (line.is_object() && line.value("button", false) && line.value("visible", false))
            out.push_back(line);
    }
    return out;
}

KabloomOutcome run_kabloom(const TempDir& dir, const std::string& script, int seed,
                           const std::vector<std::string>& extra_args) {
    const std::string data = dir.file("data");
    // Must happen before the launch, or preferences saved by an earlier run in the same folder
    // would carry over.
    std::filesystem::remove_all(data);
    const std::string script_path = dir.write("script.txt", script);
    std::vector<std::string> args = {"--headless", "--seed",   std::to_string(seed), "--data-dir",
                                     data,         "--script", script_path};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    return run_kabloom_with(dir, args);
}

KabloomOutcome run_kabloom_with(const TempDir& dir, const std::vector<std::string>& args,
                                const std::string& environment) {
    const std::string out_path = dir.file("out.txt");
    const std::string err_path = dir.file("err.txt");
    // Left unquoted so that the shell takes NAME=value as an assignment for this one command; when
    // empty, only a leading space remains.
    std::string command = environment + " '" + std::string(KABLOOM_BINARY) + "'";
    // The arguments are the tests' own words; quoted so that none is split or read by the shell.
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " > '" + out_path + "' 2> '" + err_path + "'";
    const int raw = std::system(command.c_str());
    KabloomOutcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(read_file(out_path));
    for (std::string line; std::getline(out, line);) {
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        // Nothing is asserted here: lines that do not parse are set aside for the caller to judge.
        if (parsed.is_discarded())
            o.bad_lines.push_back(line);
        else
            o.lines.push_back(std::move(parsed));
    }
    o.err = read_file(err_path);
    return o;
}

std::vector<std::string> wiring_faults(const KabloomOutcome& outcome) {
    // The search is case-sensitive, hence both "missing" and "Missing".
    static const char* const kFaults[] = {"Missing template", "Unknown scene", "has no object",
                                          "no object \"",     "missing",       "Missing"};
    std::vector<std::string> out;
    for (const std::string& line : outcome.log_lines()) {
        for (const char* fault : kFaults) {
            if (line.find(fault) != std::string::npos) {
                out.push_back(line);
                // Lists a line once even if several entries match, as "Missing template" also
                // matches "Missing".
                break;
            }
        }
    }
    return out;
}

}  // namespace kb::test
