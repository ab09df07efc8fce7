/*
 * Plays a script of one-line commands against a running engine and reports results as JSON lines.
 * `run` splits each line into words, and `execute` looks the first word up in a table whose
 * entries point at the member function that does the work. Commands that imitate a player only put
 * events on the engine's input queue; frames pass here solely through `step`, so a queued event
 * needs a later frame to be played. Query commands build a JSON object and write it out at once.
 * Bad words, missing objects and expired waits are thrown as exceptions, which `run` turns into a
 * message with the line number and an exit status.
 */
#include "platform/headless/headless_driver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include <SDL_keyboard.h>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/utf8.h"
#include "platform/render/picture_corners.h"
#include "platform/services/ad_network.h"
#include "platform/services/preferences.h"
#include "platform/services/service_bundle.h"
#include "platform/services/simulated_ad_network.h"

namespace kb::headless {

using Json = nlohmann::ordered_json;

namespace {

// The three bytes that encode U+FEFF in UTF-8; `run` strips them from the first line, where they
// would otherwise become part of the command name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// A float as the short decimal it was written as (0.1f prints as 0.1, not 0.10000000149011612).
double number(float value) {
    // The float goes to its short text and back to a double, so the JSON writer, which prints
    // doubles in their shortest form, shows those same few digits.
    return parse_real(format_short(value));
}

// Four numbers in the order red, green, blue, alpha; readers tell the channels apart by position
// alone.
Json color_json(const Color& c) {
    return Json::array({number(c.r), number(c.g), number(c.b), number(c.a)});
}

// Reads the whole word or nothing: "12" gives 12, while "12x", " 12", "+12", an empty word and a
// value too large for a long all give no result.
std::optional<long> to_integer(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` stops quietly at the first character it can't use, so the end position has to
    // be compared as well as the error code.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Like `to_integer`, the entire word must be a number, but fractions, exponents and a leading plus
// are accepted. The plus is dropped by hand because `from_chars` refuses it.
std::optional<double> to_real(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A lone "+" is empty by now and is refused. `from_chars` also reads "inf" and "nan", which
    // the finite test turns away, so callers can do arithmetic on the result without checking for
    // them.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Turns a word that doesn't parse into a ScriptError; `what` names the argument at the start of
// the message. Range checks are left to the callers, as each command has its own limits.
long integer_arg(const std::string& text, const char* what) {
    auto v = to_integer(text);
    if (!v)
        throw ScriptError(std::string(what) + " must be a whole number, not \"" + text + "\"");
    return *v;
}

double real_arg(const std::string& text, const char* what) {
    auto v = to_real(text);
    if (!v)
        throw ScriptError(std::string(what) + " must be a number, not \"" + text + "\"");
    return *v;
}

// Both bounds are inclusive and count the command name, so "step 5" has two words. Commands with
// several forms call this again with the exact count of the chosen form.
void expect_words(const std::vector<std::string>& w, std::size_t min, std::size_t max, const char* usage) {
    if (w.size() < min || w.size() > max)
        throw ScriptError(std::string("usage: ") + usage);
}

/// The pointer (finger) id given as an optional argument; 0 by default.
int finger_arg(const std::vector<std::string>& w, std::size_t index) {
    // `index` is the position the optional word would have; a list that ends before it means the
    // id was left out.
    if (w.size() <= index)
        return 0;
    long f = integer_arg(w[index], "the pointer id");
    if (f < 0 || f > 255)
        throw ScriptError("the pointer id must be from 0 to 255, not " + w[index]);
    return static_cast<int>(f);
}

// The walk starts at the object itself, so a child without a rect of its own still counts as a
// canvas element when an ancestor has one.
bool under_canvas(const GameObject& o) {
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        if (p->ui())
            return true;
    }
    return false;
}

/// Game fields are 32-bit floats; written as doubles they read 0.01666666753590107. Each number that is
/// exactly a float is written in the float's short form (0.016666668) instead.
void shorten_floats(nlohmann::json& j) {
    // Whole numbers and booleans are not float values in JSON terms and pass through untouched.
    // Objects and arrays are walked recursively and changed in place.
    if (j.is_number_float()) {
        double v = j.get<double>();
        float f = static_cast<float>(v);
        // The round trip through float tells the two apart: a double 0.1 differs from its nearest
        // float and stays as it is, while 0.5 is the same in both.
        if (std::isfinite(v) && static_cast<double>(f) == v)
            j = number(f);
    } else if (j.is_structured()) {
        for (auto& child : j)
            shorten_floats(child);
    }
}

const char* advert_kind(AdKind kind) {
    return kind == AdKind::rewarded ? "rewarded" : "interstitial";
}

}  // namespace

// The driver
// ---------------------------------------------------------------------------------------------------

HeadlessDriver::HeadlessDriver(Engine& engine, ServiceBundle& services, float dt, std::ostream& out,
                               std::ostream& err)
    : engine_(engine), services_(services), dt_(dt), out_(out), err_(err) {}

// Every line read is counted, blank ones included, so the number in an error message matches the
// script as an editor shows it.
int HeadlessDriver::run(std::istream& script) {
    std::string line;
    long number = 0;
    while (std::getline(script, line)) {
        ++number;
        // Editors may begin a UTF-8 file with a byte-order mark; it is not part of the first command.
        if (number == 1 && line.rfind(kByteOrderMark, 0) == 0)
            line.erase(0, kByteOrderMark.size());
        try {
            // Splitting happens inside the try block, so a ScriptError from the splitter is
            // reported with its line number like one from a command.
            std::vector<std::string> words = split_script_line(line);
            if (!words.empty())
                execute(words);
            // The game's own Quit ends the program here, as it ends a window run.
            if (engine_.quit_requested())
                break;
        } catch (const ScriptError& e) {
            // Output is flushed before the message is written, so results of earlier commands come
            // ahead of the error when both streams end in the same place.
            out_.flush();
            err_ << "kabloom: script line " << number << ": " << valid_utf8(e.what()) << "\n";
            err_.flush();
            return kScriptFailed;
        } catch (const ScriptTimeout& e) {
            out_.flush();
            err_ << "kabloom: script line " << number << ": " << e.what() << "\n";
            err_.flush();
            return kWaitTimedOut;
        }
    }
    out_.flush();
    return 0;
}

void HeadlessDriver::print(const Json& line) {
    // Texts come from scripts, stored preferences and server files: bytes that are not UTF-8 print as
    // U+FFFD rather than stopping the program.
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    // Flushing after each line lets a program reading through a pipe react to a result while the
    // script is still running.
    out_.flush();
}

// Ticks the services `frames` times with the fixed frame time. Without the realtime setting it
// runs as fast as it can; a count of zero does nothing.
void HeadlessDriver::step(long frames) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt_));
    // The schedule starts afresh with each call, so lateness is carried from frame to frame within
    // one call but not into the next.
    auto due = Clock::now();
    for (long i = 0; i < frames; ++i) {
        services_.tick(engine_, dt_);
        if (realtime_) {
            // Paced against the clock, so a slow frame is made up by the next ones.
            due += frame;
            // A due time already past returns at once. With 20 ms frames, a first frame that takes
            // 30 ms is followed by one that sleeps until 40 ms after the start.
            std::this_thread::sleep_until(due);
        }
    }
}

// The limit is counted in frames of game time, not wall time, so the outcome doesn't depend on how
// fast the machine is unless the game waits on something outside.
void HeadlessDriver::wait_until(const std::string& seconds_word, const std::string& what,
                                const std::function<bool()>& done) {
    double seconds = real_arg(seconds_word, "the time limit");
    if (seconds < 0)
        throw ScriptError("the time limit must not be negative");
    // Part frames round up. The small allowance absorbs float rounding: with a frame time of 0.02,
    // stored slightly low, 0.5 s divides to 25.0000006, which would become 26 frames; less
    // 0.000001 it gives 25.
    const double limit = std::ceil(seconds / dt_ - 1e-6);
    // As a double, the largest 64-bit long rounds up to 2^63, so the comparison must be strict for
    // the cast below to stay in range. The negated form also refuses a NaN.
    if (!(limit < static_cast<double>(std::numeric_limits<long>::max())))
        throw ScriptError("the time limit " + seconds_word + " is too long to count in frames");
    const long frames = static_cast<long>(limit);
    // A condition that holds already costs no frame.
    for (long i = 0; i < frames; ++i) {
        if (done())
            return;
        step(1);
    }
    // The last frame may have met the condition, so it is tested once more. With a limit of 0 the
    // loop is skipped and this is the sole test.
    if (!done())
        throw ScriptTimeout("waited " + seconds_word + " s for " + what);
}

// Takes screen pixels, not surface pixels, and runs no frame: the caller decides when to step.
// Several events can therefore be queued for the same frame.
void HeadlessDriver::pointer_event(const std::string& kind, float x, float y, int finger) {
    PointerEventKind k;
    if (kind == "down")
        k = PointerEventKind::down;
    else if (kind == "up")
        k = PointerEventKind::up;
    else if (kind == "move")
        k = PointerEventKind::move;
    else
        throw ScriptError("expected down, up or move, not \"" + kind + "\"");
    engine_.input().queue(PointerEvent{k, finger, {x, y}});
}

// Gives callers a reference they can use without a null test; a missing name ends the script
// through the ScriptError.
GameObject& HeadlessDriver::shown_object(const std::string& name) const {
    GameObject* o = engine_.find(name);
    if (!o)
        throw ScriptError("no shown object named \"" + name + "\"");
    return *o;
}

// The text must match exactly, letter case included, and the first match in the engine's object
// order wins when several buttons read the same. `interactable` is not looked at, so a click on a
// disabled button still sends its pointer events.
GameObject& HeadlessDriver::button_labelled(const std::string& text) const {
    for (GameObject* o : engine_.objects()) {
        if (o->is_destroyed() || !o->button() || !o->active_in_hierarchy())
            continue;
        const TextLabel* label = o->label_in_self_or_children();
        if (label && label->text == text)
            return *o;
    }
    throw ScriptError("no shown button labelled \"" + text + "\"");
}

// Canvas elements are already laid out in screen pixels, while world objects have to go through
// the camera, which is why the two are told apart first.
std::pair<float, float> HeadlessDriver::pointer_point(const Engine& engine, const GameObject& object) {
    Vec2 p = under_canvas(object) ? engine.screen_rect(object).centre
                                  : engine.world_to_screen(object.position().xy());
    return {p.x, p.y};
}

namespace {

/// `[x, y, w, h]` of the box around `corners` (screen pixels) on the whole picture.
Json picture_rect(const Engine& engine, std::initializer_list<Vec2> corners) {
    const Viewport view = engine.viewport();
    // The box starts inside out so that the first corner sets all four sides. `lowest` is needed
    // for the upper sides because a float's `min` is the smallest positive value, not the most
    // negative.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    for (Vec2 c : corners) {
        const Vec2 p = view.to_surface(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Converting to surface pixels adds the letterbox offset and scale, so the numbers match
    // positions in a screenshot.
    return Json::array({number(x0), number(y0), number(x1 - x0), number(y1 - y0)});
}

/// Where the object is drawn on the whole picture: a canvas element's rect, or the box around a world
/// object's picture; null for a world object whose picture is unknown.
Json screen_rect_of(const Engine& engine, const GameObject& o) {
    // An object with neither a rect nor a sprite must not be passed in, as the sprite is
    // dereferenced below; `describe` checks this before calling.
    if (o.ui()) {
        const Engine::ScreenRect r = engine.screen_rect(o);
        const Vec2 half = r.size * 0.5f;
        return picture_rect(engine, {r.centre - half, r.centre + half});
    }
    // A sprite with a size of its own needs no registered sheet.
    const bool sized = o.sprite()->size.x != 0.0f || o.sprite()->size.y != 0.0f;
    // One nonzero side is enough to count as a size of its own. The empty vector then merely fills
    // the optional, so the null result below is kept for pictures whose size can't be found.
    const std::optional<Vec2> natural = sized ? Vec2{} : render::natural_picture_size(o);
    if (!natural)
        return Json(nullptr);
    const std::array<Vec2, 4> w = render::picture_corners(o, *natural);
    // All four corners are needed because a turned picture can reach its extremes at any of them.
    return picture_rect(engine, {engine.world_to_screen(w[0]), engine.world_to_screen(w[1]),
                                 engine.world_to_screen(w[2]), engine.world_to_screen(w[3])});
}

}  // namespace

// Keys keep the order they are added in, as the JSON type is the ordered one. Those for sprite,
// animation, text, rect and button appear just when the object has that part, so a reader must
// allow for their absence.
Json HeadlessDriver::describe(const Engine& engine, const GameObject& o) {
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["active"] = o.active_self();
    j["visible"] = o.active_in_hierarchy();
    Vec3 p = o.position();
    j["x"] = number(p.x);
    j["y"] = number(p.y);
    j["z"] = number(p.z);
    j["rot"] = number(o.rotation());
    j["sx"] = number(o.local_scale.x);
    j["sy"] = number(o.local_scale.y);
    j["parent"] = o.parent() ? Json(o.parent()->name()) : Json(nullptr);
    if (const SpriteRenderer* s = o.sprite()) {
        j["sprite"] = s->sheet + ":" + std::to_string(s->index);
        j["color"] = color_json(s->color);
    }
    if (const Animator* a = o.animator())
        j["anim"] = a->animation;
    if (const TextLabel* t = o.text()) {
        j["text"] = t->text;
        j["font"] = t->font_size;
        // An object with both a sprite and a label reports the sprite's colour; the label's must
        // not overwrite it under the same key.
        if (!o.sprite())
            j["color"] = color_json(t->color);
    }
    if (const UiRect* ui = o.ui()) {
        j["w"] = number(ui->size.x);
        j["h"] = number(ui->size.y);
        j["ax"] = number(ui->anchored_position.x);
        j["ay"] = number(ui->anchored_position.y);
    }
    if (o.button())
        j["button"] = true;
    if (o.ui() || o.sprite())
        j["screen_rect"] = screen_rect_of(engine, o);
    return j;
}

// The table is the single list behind both dispatch and the usage text. Entries that share a
// function, such as press, release and tap, are told apart there by the first word.
std::span<const ScriptCommand> HeadlessDriver::commands() {
    // The largest possible count, used as an upper bound for `pref`, whose two forms check their
    // own number of words.
    constexpr std::size_t any = static_cast<std::size_t>(-1);
    using D = HeadlessDriver;
    static const ScriptCommand table[] = {
        {"load", "load NAME", 2, 2, &D::load},
        {"step", "step N", 2, 2, &D::step_frames},
        {"run", "run SECONDS", 2, 2, &D::run_seconds},
        {"press", "press NAME [F]", 2, 3, &D::press_release_tap},
        {"release", "release NAME [F]", 2, 3, &D::press_release_tap},
        {"tap", "tap NAME [F]", 2, 3, &D::press_release_tap},
        {"click", "click TEXT [F]", 2, 3, &D::click},
        {"pointer", "pointer down|up|move X Y [F]", 4, 5, &D::pointer_or_world},
        {"world", "world down|up|move X Y [F]", 4, 5, &D::pointer_or_world},
        {"key", "key down|up KEY", 3, 3, &D::key},
        {"focus", "focus lost|gained", 2, 2, &D::focus},
        {"pref", "pref set int|real|text KEY VALUE, or pref get KEY", 2, any, &D::pref},
        {"dump", "dump [PREFIX]", 1, 2, &D::dump},
        {"find", "find NAME", 2, 2, &D::find},
        {"state", "state [CLASS]", 1, 2, &D::state},
        {"screen", "screen", 1, 1, &D::screen},
        {"resize", "resize W H", 3, 3, &D::resize},
        {"log", "log", 1, 1, &D::log},
        {"screenshot", "screenshot FILE", 2, 2, &D::screenshot},
        {"ads", "ads fill on|off, ads finish or ads close", 2, 3, &D::ads},
        {"wait-scene", "wait-scene NAME SECONDS", 3, 3, &D::wait_scene},
        {"wait-text", "wait-text TEXT SECONDS", 3, 3, &D::wait_text},
        {"wait-state", "wait-state CLASS FIELD VALUE SECONDS", 5, 5, &D::wait_state},
    };
    return table;
}

std::string HeadlessDriver::usage() {
    std::string out;
    for (const ScriptCommand& c : commands()) {
        out += "  ";
        out += c.usage;
        out += '\n';
    }
    return out;
}

// `words` must not be empty, since the first one is read at once; `run` skips blank lines for that
// reason.
void HeadlessDriver::execute(const std::vector<std::string>& w) {
    for (const ScriptCommand& c : commands()) {
        if (c.name == w[0]) {
            // Checking the count here lets a command read its required words by index without
            // testing the size. The temporary string lives until the call returns, so its pointer
            // stays valid for the message.
            expect_words(w, c.min_words, c.max_words, std::string(c.usage).c_str());
            (this->*c.run)(w);
            return;
        }
    }
    throw ScriptError("unknown command \"" + w[0] + "\"");
}

// The listener hears of the load before the engine is asked for it, whereas `pref set` reports
// after the value is stored. Use `wait-scene` to be sure the scene has started.
void HeadlessDriver::load(const Words& w) {
    if (action_listener_)
        action_listener_(w);
    engine_.load_scene(w[1]);
}

void HeadlessDriver::step_frames(const Words& w) {
    long n = integer_arg(w[1], "the frame count");
    if (n < 0)
        throw ScriptError("the frame count must not be negative");
    step(n);
}

// Part frames round up as in `wait_until`: 0.03 s at 0.02 s a frame is 1.5 frames and runs 2.
void HeadlessDriver::run_seconds(const Words& w) {
    double seconds = real_arg(w[1], "the duration");
    if (seconds < 0)
        throw ScriptError("the duration must not be negative");
    // A whisker below a whole frame count (float rounding of 1/60) is that count, not one more.
    const double frames = std::ceil(seconds / dt_ - 1e-6);
    // A count past the frame counter's range has no meaning (and would not convert).
    if (!(frames < static_cast<double>(std::numeric_limits<long>::max())))
        throw ScriptError("the duration " + w[1] + " is too long to count in frames");
    step(static_cast<long>(frames));
}

void HeadlessDriver::press_release_tap(const Words& w) {
    const std::string& cmd = w[0];
    int finger = finger_arg(w, 2);
    // The point is worked out once, before any frame runs, so a tap goes up where it went down
    // even if the object has moved meanwhile.
    auto [x, y] = pointer_point(engine_, shown_object(w[1]));
    if (cmd == "tap") {
        pointer_event("down", x, y, finger);
        // The frame between down and up keeps them from reaching the game together, and the one
        // after lets the release take effect before the next command. A tap thus costs two frames,
        // while press and release cost none.
        step(1);
        pointer_event("up", x, y, finger);
        step(1);
    } else {
        pointer_event(cmd == "press" ? "down" : "up", x, y, finger);
    }
}

// Same sequence as `tap`, two frames included, but the target is found by the text a player sees
// instead of its object name.
void HeadlessDriver::click(const Words& w) {
    int finger = finger_arg(w, 2);
    auto [x, y] = pointer_point(engine_, button_labelled(w[1]));
    pointer_event("down", x, y, finger);
    step(1);
    pointer_event("up", x, y, finger);
    step(1);
}

void HeadlessDriver::pointer_or_world(const Words& w) {
    float x = static_cast<float>(real_arg(w[2], "X"));
    float y = static_cast<float>(real_arg(w[3], "Y"));
    int finger = finger_arg(w, 4);
    // Pixels are the whole picture's (the `--size`), as on a window: mapped into the letterboxed screen.
    const Vec2 p = w[0] == "world" ? engine_.world_to_screen({x, y}) : engine_.viewport().to_screen({x, y});
    // For example, on a 600 by 800 surface the screen is a 600 by 450 band starting 175 pixels
    // down, so the pointer at (300, 400) becomes (300, 225).
    x = p.x;
    y = p.y;
    pointer_event(w[1], x, y, finger);
}

void HeadlessDriver::key(const Words& w) {
    if (w[1] != "down" && w[1] != "up")
        throw ScriptError("expected key down or key up, not \"" + w[1] + "\"");
    if (w[2].empty())
        throw ScriptError("the key name is empty");
    // SDL reads names regardless of letter case; the game hears the name a window's key event carries.
    const SDL_Keycode code = SDL_GetKeyFromName(w[2].c_str());
    if (code == SDLK_UNKNOWN)
        throw ScriptError("unknown key name \"" + w[2] + "\" (key names are SDL's: Left, Return, F1, Z, 1)");
    // Going through the key code gives one spelling whatever the script used: "left" and "LEFT"
    // both arrive as "Left".
    engine_.input().queue(KeyEvent{SDL_GetKeyName(code), w[1] == "down"});
}

void HeadlessDriver::focus(const Words& w) {
    if (w[1] != "lost" && w[1] != "gained")
        throw ScriptError("expected focus lost or focus gained, not \"" + w[1] + "\"");
    engine_.input().queue(FocusEvent{w[1] == "gained"});
}

// The table lets any count from two words up through, so each form checks its exact count before
// it reads further words.
void HeadlessDriver::pref(const Words& w) {
    Preferences& prefs = services_.prefs();
    if (w[1] == "set") {
        expect_words(w, 5, 5, "pref set int|real|text KEY VALUE");
        const std::string& type = w[2];
        const std::string& key = w[3];
        if (type == "int") {
            long v = integer_arg(w[4], "an int preference");
            // A long can be wider than an int, and the cast below would silently change a value
            // that doesn't fit.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                throw ScriptError("an int preference must fit in 32 bits");
            prefs.set_int(key, static_cast<int>(v));
        } else if (type == "real") {
            prefs.set_real(key, static_cast<float>(real_arg(w[4], "a real preference")));
        } else if (type == "text") {
            prefs.set_text(key, w[4]);
        } else {
            throw ScriptError("expected int, real or text, not \"" + type + "\"");
        }
        // Reached after a successful store; a refused type or value has thrown by now and is not
        // reported to the listener.
        if (action_listener_)
            action_listener_(w);
    } else if (w[1] == "get") {
        expect_words(w, 3, 3, "pref get KEY");
        const std::string& key = w[2];
        // The value is read through all three getters whatever its type, so the line has the same
        // keys for every preference; `type` tells which one was stored.
        Json j;
        j["key"] = key;
        j["type"] = prefs.type_of(key);
        j["int"] = prefs.get_int(key);
        j["real"] = number(prefs.get_real(key));
        j["text"] = prefs.get_text(key);
        print(j);
    } else {
        throw ScriptError("expected pref set or pref get, not \"" + w[1] + "\"");
    }
}

// Without a prefix the empty string matches every name. Hidden objects are listed too, and their
// `visible` key tells them apart.
void HeadlessDriver::dump(const Words& w) {
    const std::string prefix = w.size() > 1 ? w[1] : std::string();
    for (GameObject* o : engine_.objects()) {
        if (!o->is_destroyed() && o->name().rfind(prefix, 0) == 0)
            print(describe(engine_, *o));
    }
}

// A missing object is an answer here, not an error, so a script can check that something is gone
// without being stopped.
void HeadlessDriver::find(const Words& w) {
    if (GameObject* o = engine_.find_any(w[1])) {
        print(describe(engine_, *o));
    } else {
        Json j;
        j["name"] = w[1];
        j["missing"] = true;
        print(j);
    }
}

void HeadlessDriver::state(const Words& w) {
    if (w.size() < 2 && default_state_class_.empty())
        throw ScriptError("state needs a class: this program has no default one");
    const std::string cls = w.size() > 1 ? w[1] : default_state_class_;
    Behaviour* b = engine_.find_behaviour_named(cls);
    if (!b)
        throw ScriptError("no live object of class \"" + cls + "\"");
    // This is the plain JSON type, whose keys come out in alphabetical order, not the ordered one
    // that `print` takes; hence the separate write below.
    nlohmann::json fields = nlohmann::json::object();
    b->write_state(fields);
    shorten_floats(fields);
    out_ << fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out_.flush();
}

void HeadlessDriver::screen(const Words&) {
    print(screen_line(engine_, services_));
}

Json HeadlessDriver::screen_line(const Engine& engine, ServiceBundle& services) {
    const Camera& cam = engine.camera();
    Json j;
    j["scene"] = engine.scene_name();
    j["screen"] = engine.screen_name();
    j["timescale"] = number(engine.time().time_scale);
    j["frame"] = engine.time().frame_count;
    j["w"] = engine.screen().width;
    j["h"] = engine.screen().height;
    const Viewport view = engine.viewport();
    j["surface"] = Json{{"w", view.surface_width},
                        {"h", view.surface_height},
                        {"x", number(view.x)},
                        {"y", number(view.y)},
                        {"scale", number(view.scale)}};
    j["camera"] = Json{{"x", number(cam.position.x)},
                       {"y", number(cam.position.y)},
                       {"half_height", number(cam.half_height)},
                       {"rot", number(cam.rotation)}};
    // The `advert` key is written in both cases, with null for no advert, so readers needn't test
    // whether it exists.
    if (Advert* ad = services.ads().showing()) {
        j["advert"] =
            Json{{"kind", advert_kind(ad->kind())}, {"seconds_left", number(services.ads().seconds_left())}};
    } else {
        j["advert"] = nullptr;
    }
    return j;
}

void HeadlessDriver::resize(const Words& w) {
    // Sides past this would make one offscreen picture of a gigabyte or more.
    constexpr long kLargestSide = 16384;
    const long width = integer_arg(w[1], "the width");
    const long height = integer_arg(w[2], "the height");
    // The range is checked on the long values, before they are narrowed to int.
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        throw ScriptError("resize: each side is from 1 to " + std::to_string(kLargestSide) + " pixels");
    const int pw = static_cast<int>(width), ph = static_cast<int>(height);
    const Viewport::Size size = Viewport::landscape_screen(pw, ph);
    // Starting from a copy of the current screen keeps its density; just the two sides change.
    Screen screen = engine_.screen();
    screen.width = size.width;
    screen.height = size.height;
    engine_.set_surface_size(pw, ph);
    engine_.resize_screen(screen);
}

void HeadlessDriver::log(const Words&) {
    // The number of dropped lines is printed ahead of the kept ones, so a reader learns that the
    // log has gaps before going through it.
    Log::Taken taken = engine_.log().take();
    if (taken.dropped > 0)
        print(Json{{"log_dropped", taken.dropped}});
    for (const std::string& line : taken.lines)
        print(Json{{"log", line}});
}

void HeadlessDriver::screenshot(const Words& w) {
    std::string why;
    // The confirming line is printed after the capture succeeds, so a program that reads it can go
    // on to open the file.
    if (!engine_.capture_screenshot(w[1], &why))
        throw ScriptError("could not write the screenshot \"" + w[1] + "\": " + why);
    print(Json{{"screenshot", w[1]}});
}

// Words are counted per form: "ads fill" alone passes the table's minimum of two but has no third
// word to read, and "ads finish" takes none.
void HeadlessDriver::ads(const Words& w) {
    AdNetwork& ads = services_.ads();
    if (w[1] == "fill") {
        expect_words(w, 3, 3, "ads fill on|off");
        if (w[2] != "on" && w[2] != "off")
            throw ScriptError("expected ads fill on or ads fill off, not \"" + w[2] + "\"");
        ads.set_fill(w[2] == "on");
    } else if (w[1] == "finish" || w[1] == "close") {
        expect_words(w, 2, 2, "ads finish or ads close");
        if (w[1] == "finish")
            ads.finish();
        else
            ads.close();
    } else {
        throw ScriptError("expected ads fill, ads finish or ads close, not \"" + w[1] + "\"");
    }
}

void HeadlessDriver::wait_scene(const Words& w) {
    const std::string& name = w[1];
    // While a load is pending the old scene doesn't count, so waiting for a scene that is being
    // loaded again isn't satisfied by the copy about to go. The name may be either the screen's or
    // the scene's.
    wait_until(w[2], "the scene \"" + name + "\"", [&] {
        // A screen's objects build part of it in their starts, on the scene's first frame.
        if (engine_.scene_load_pending() || !engine_.scene_started())
            return false;
        return engine_.screen_name() == name || engine_.scene_name() == name;
    });
}

// Comparison is by JSON type and value: the word 3 equals a field of 3 or 3.0 but not the text
// "3", while a bare word such as ready is taken as text.
void HeadlessDriver::wait_state(const Words& w) {
    const std::string& cls = w[1];
    const std::string& field = w[2];
    // VALUE is read as JSON (true, 3, "text"); a word that is not JSON stands for that text.
    nlohmann::json wanted = nlohmann::json::parse(w[3], nullptr, false);
    if (wanted.is_discarded())
        wanted = w[3];
    wait_until(w[4], "the field " + field + " of " + cls + " to read " + w[3], [&] {
        // The object is looked up again at every check because a scene change may replace it. A
        // class or field that isn't there yet means keep waiting, not an error.
        Behaviour* b = engine_.find_behaviour_named(cls);
        if (!b)
            return false;
        nlohmann::json fields = nlohmann::json::object();
        b->write_state(fields);
        return fields.contains(field) && fields[field] == wanted;
    });
}

// Each object is tested by its own label, so no search through children is needed as in
// `button_labelled`. The whole text has to match, not a part of it.
void HeadlessDriver::wait_text(const Words& w) {
    const std::string& text = w[1];
    wait_until(w[2], "a shown object reading \"" + text + "\"", [&] {
        for (GameObject* o : engine_.objects()) {
            if (o->is_destroyed() || !o->active_in_hierarchy())
                continue;
            if (const TextLabel* label = o->text(); label && label->text == text)
                return true;
        }
        return false;
    });
}

}  // namespace kb::headless
