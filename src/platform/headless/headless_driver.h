#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/headless/script_line.h"

namespace kb {
class Engine;
class GameObject;
class ServiceBundle;
}  // namespace kb

namespace kb::headless {

class HeadlessDriver;

/// One script command: its name, its usage line (printed when its words do not fit, and in the list of
/// commands) and the driver operation that runs it. `min_words` and `max_words` count the command's own
/// name; a command whose forms differ checks the rest itself.
struct ScriptCommand {
    std::string_view name;
    std::string_view usage;
    std::size_t min_words;
    std::size_t max_words;
    void (HeadlessDriver::*run)(const std::vector<std::string>& words);
};

/// Runs a headless script against a started engine and its services: one command a line, JSON lines on
/// `out`, errors on `err`. The commands and their output are the documented script contract (README,
/// "Headless script"); a frame is one tick of the services' loop (`ServiceBundle::tick`).
class HeadlessDriver {
  public:
    /// Exit status after a malformed command or a missing named object.
    static constexpr int kScriptFailed = 2;
    /// Exit status when a wait command's time runs out.
    static constexpr int kWaitTimedOut = 3;

    /// `dt` is the fixed frame time in seconds of every step.
    HeadlessDriver(Engine& engine, ServiceBundle& services, float dt, std::ostream& out, std::ostream& err);

    /// With `on`, each frame takes its frame time of wall time (the loop sleeps off what is left), so a
    /// script can wait on another program or a server as a player would.
    void set_realtime(bool on) { realtime_ = on; }

    /// The behaviour class that `state` without a CLASS prints (the program's session object); without
    /// one, such a `state` is a script error.
    void set_default_state_class(std::string name) { default_state_class_ = std::move(name); }

    /// Hears the commands that change the game other than through its input (`load`, `pref set`), with
    /// their words, as each runs (a replay records them as events).
    void set_action_listener(std::function<void(const std::vector<std::string>&)> listener) {
        action_listener_ = std::move(listener);
    }

    /// Every command the driver knows, in the order the usage lists them.
    static std::span<const ScriptCommand> commands();
    /// The usage line of every command, one a line, each indented by two blanks.
    static std::string usage();

    /// Runs every line of `script`; 0 when all ran or the game asked to quit (the lines after the one
    /// that quit are not run), `kScriptFailed` at the first bad line and
    /// `kWaitTimedOut` at the first wait whose time ran out (after printing "kabloom: script line N: reason"
    /// on the error stream).
    int run(std::istream& script);
    /// Runs one command (already split). Throws ScriptError.
    void execute(const std::vector<std::string>& words);

    /// The JSON line that `screen` prints.
    static nlohmann::ordered_json screen_line(const Engine& engine, ServiceBundle& services);

    /// The JSON line that `dump` and `find` print for an object.
    static nlohmann::ordered_json describe(const Engine& engine, const GameObject& object);
    /// Where a pointer goes to press an object: the centre of a canvas element's rect, or a world object's
    /// position through the camera; screen pixels, origin top left.
    static std::pair<float, float> pointer_point(const Engine& engine, const GameObject& object);

  private:
    using Words = std::vector<std::string>;

    // The commands, one operation each (see `commands`).
    void load(const Words& w);
    void step_frames(const Words& w);
    void run_seconds(const Words& w);
    void press_release_tap(const Words& w);
    void click(const Words& w);
    void pointer_or_world(const Words& w);
    void key(const Words& w);
    void focus(const Words& w);
    void pref(const Words& w);
    void dump(const Words& w);
    void find(const Words& w);
    void state(const Words& w);
    void screen(const Words& w);
    void resize(const Words& w);
    void log(const Words& w);
    void screenshot(const Words& w);
    void ads(const Words& w);
    void wait_scene(const Words& w);
    void wait_text(const Words& w);
    void wait_state(const Words& w);

    void print(const nlohmann::ordered_json& line);
    void step(long frames);
    /// Runs frames until `done` holds (checked before each frame) or SECONDS of frame time have passed;
    /// throws ScriptTimeout naming `what` then.
    void wait_until(const std::string& seconds_word, const std::string& what,
                    const std::function<bool()>& done);
    void pointer_event(const std::string& kind, float x, float y, int finger);
    GameObject& shown_object(const std::string& name) const;
    GameObject& button_labelled(const std::string& text) const;

    Engine& engine_;
    ServiceBundle& services_;
    float dt_;
    std::ostream& out_;
    std::ostream& err_;
    bool realtime_ = false;
    std::string default_state_class_;
    std::function<void(const std::vector<std::string>&)> action_listener_;
};

}  // namespace kb::headless
