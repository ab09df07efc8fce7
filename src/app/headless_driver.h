#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::app {

class Runtime;
struct AppSettings;

/// A malformed command or a missing named object: the driver prints the reason and exits with 2.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Splits one script line into words. Words are separated by blanks; a double-quoted text is part of a
/// word and may hold blanks and "#", with `\n` a line break, `\"` a quote and `\\` a backslash; a "#"
/// outside quotes starts a comment. Throws ScriptError for an unterminated quote.
std::vector<std::string> split_script_line(std::string_view line);

/// Runs a headless script against a started runtime: one command a line, JSON lines on `out`, errors on
/// `err`. The commands and their output are the documented script contract (README, "Headless script").
class HeadlessDriver {
  public:
    /// Exit status after a malformed command or a missing named object.
    static constexpr int kScriptFailed = 2;

    /// `dt` is the fixed frame time in seconds of every step.
    HeadlessDriver(Runtime& runtime, float dt, std::ostream& out, std::ostream& err);

    /// Runs every line of `script`; 0 when all ran, `kScriptFailed` at the first bad line (after printing
    /// "kabloom: script line N: reason" on the error stream).
    int run(std::istream& script);
    /// Runs one command (already split). Throws ScriptError.
    void execute(const std::vector<std::string>& words);

    /// The JSON line that `dump` and `find` print for an object.
    static nlohmann::ordered_json describe(const Engine& engine, const GameObject& object);
    /// Where a pointer goes to press an object: the centre of a canvas element's rect, or a world object's
    /// position through the camera; screen pixels, origin top left.
    static std::pair<float, float> pointer_point(const Engine& engine, const GameObject& object);

  private:
    void print(const nlohmann::ordered_json& line);
    void step(long frames);
    void pointer_event(const std::string& kind, float x, float y, int finger);
    GameObject& shown_object(const std::string& name) const;
    GameObject& button_labelled(const std::string& text) const;

    Runtime& runtime_;
    Engine& engine_;
    float dt_;
    std::ostream& out_;
    std::ostream& err_;
};

/// The program's headless mode: builds the runtime from the settings, starts it like the program (loads
/// "Home", runs one frame) and runs the settings' script ("-" or empty: standard input). Returns the exit
/// status.
int run_headless(const AppSettings& settings);

}  // namespace kb::app
