/*
 * A script of text commands drives the game without a window, and the answers come out as JSON,
 * one object per line. run() reads lines, split_script_line() cuts them into words, and execute()
 * checks the words, then queues input, advances frames or prints state. Input commands only queue
 * events, and time passes only in commands that step: `step`, `run`, `tap` and `click`. Bad input
 * raises ScriptError, which run() reports with the line number before it stops the script.
 * run_headless() chooses the script's source, starts the runtime and passes both to the driver.
 */
#include "app/headless_driver.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/services/ad_network.h"
#include "platform/services/preferences.h"

#ifdef KABLOOM_HAVE_RENDER
#include "platform/render/offscreen_renderer.h"
#endif

namespace kb::app {

using Json = nlohmann::ordered_json;

namespace {

/// A float as the short decimal it was written as (0.1f prints as 0.1, not 0.10000000149011612).
double number(float value) {
    return parse_real(format_short(value));
}

Json color_json(const Color& c) {
    return Json::array({number(c.r), number(c.g), number(c.b), number(c.a)});
}

// The whole text must be the number: "12x", "+5", an empty word and a value beyond the range of
// long all give nullopt.
std::optional<long> to_integer(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// from_chars refuses a leading '+', so one is removed first. It does accept "inf" and "nan", which
// is why the result must also be finite.
std::optional<double> to_real(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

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

// The limits count the command word itself, so `load NAME` needs exactly 2. Callers rely on this
// check before they index the words.
void expect_words(const std::vector<std::string>& w, std::size_t min, std::size_t max, const char* usage) {
    if (w.size() < min || w.size() > max)
        throw ScriptError(std::string("usage: ") + usage);
}

/// The pointer (finger) id given as an optional argument; 0 by default.
int finger_arg(const std::vector<std::string>& w, std::size_t index) {
    // `index` also counts from the command word: in `tap NAME F` the pointer id is word 2.
    if (w.size() <= index)
        return 0;
    long f = integer_arg(w[index], "the pointer id");
    if (f < 0 || f > 255)
        throw ScriptError("the pointer id must be from 0 to 255, not " + w[index]);
    return static_cast<int>(f);
}

// A child without a rectangle of its own still counts when any ancestor has one, so its position
// is then taken from the screen layout.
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
    if (j.is_number_float()) {
        double v = j.get<double>();
        float f = static_cast<float>(v);
        // The round trip tells the two kinds apart: 0.10000000149011612 is exactly a float and
        // becomes 0.1, while the double 0.1 is not exactly a float and stays as it is.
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

// Line splitting
// ----------------------------------------------------------------------------------------------

std::vector<std::string> split_script_line(std::string_view line) {
    // Quoted and bare pieces that touch form one word: ab"c d"e gives the single word abc de.
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            // Set even if nothing stands between the quotes, so that "" yields an empty word
            // instead of vanishing.
            in_word = true;
            std::size_t j = i + 1;
            bool closed = false;
            for (; j < line.size(); ++j) {
                char q = line[j];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\' && j + 1 < line.size()) {
                    char n = line[j + 1];
                    if (n == 'n' || n == '"' || n == '\\') {
                        word += n == 'n' ? '\n' : n;
                        ++j;
                        continue;
                    }
                }
                word += q;
            }
            if (!closed)
                throw ScriptError("unterminated quote");
            // Leaves i on the closing quote, which the loop's own increment then skips.
            i = j;
        } else if (c == '#') {
            // A # outside quotes ends the line even inside a word: a#b gives just a.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            if (in_word) {
                words.push_back(std::move(word));
                word.clear();
                in_word = false;
            }
        } else {
            in_word = true;
            word += c;
        }
    }
    if (in_word)
        words.push_back(std::move(word));
    return words;
}

// The driver
// ---------------------------------------------------------------------------------------------------

HeadlessDriver::HeadlessDriver(Runtime& runtime, float dt, std::ostream& out, std::ostream& err)
    : runtime_(runtime), engine_(runtime.engine()), dt_(dt), out_(out), err_(err) {}

// Stops at the first line that fails; what earlier lines did stays done. Only ScriptError is
// handled here, any other exception passes to the caller.
int HeadlessDriver::run(std::istream& script) {
    std::string line;
    long number = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the script as
        // an editor shows it.
        ++number;
        try {
            std::vector<std::string> words = split_script_line(line);
            // execute() reads the first word unchecked, so a line without words must not reach it.
            if (!words.empty())
                execute(words);
        } catch (const ScriptError& e) {
            // The answers printed so far are flushed first, so they come before the error when
            // both streams go to the same place.
            out_.flush();
            err_ << "kabloom: script line " << number << ": " << e.what() << "\n";
            err_.flush();
            return kScriptFailed;
        }
    }
    out_.flush();
    return 0;
}

// dump() without an indent writes no line breaks, so one object is one line. The flush lets a
// program that reads the output through a pipe get each answer before it sends the next command.
void HeadlessDriver::print(const Json& line) {
    out_ << line.dump() << "\n";
    out_.flush();
}

void HeadlessDriver::step(long frames) {
    for (long i = 0; i < frames; ++i)
        runtime_.tick(dt_);
}

// Queues the event and runs no frame. `tap` and `click` step after each event, while `press`,
// `release`, `pointer` and `world` leave the stepping to the script.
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

// Throws instead of returning null, so callers can use the object directly and a wrong name ends
// the script.
GameObject& HeadlessDriver::shown_object(const std::string& name) const {
    GameObject* o = engine_.find(name);
    if (!o)
        throw ScriptError("no shown object named \"" + name + "\"");
    return *o;
}

// The label must equal the text exactly. If several buttons match, the first in the engine's
// object order is taken.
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

// Canvas objects are aimed at by the centre of their screen rectangle, all others by projecting
// their world position; z plays no part.
std::pair<float, float> HeadlessDriver::pointer_point(const Engine& engine, const GameObject& object) {
    Vec2 p = under_canvas(object) ? engine.screen_rect(object).centre
                                  : engine.world_to_screen(object.position().xy());
    return {p.x, p.y};
}

// The keys from name to parent are present for every object; the later ones appear only with the
// matching component. The ordered JSON type keeps them in the order they are set here.
Json HeadlessDriver::describe(const Engine& engine, const GameObject& o) {
    (void)engine;
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    // `active` is the object's own flag, while `visible` asks about the hierarchy, so an active
    // object can be reported as not visible.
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
        // Sprite and label share the key `color`; when an object has both, the sprite's colour is
        // kept.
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
    return j;
}

// Needs at least one word. Each branch checks its word count before reading further words, and an
// unknown command is an error, not skipped.
void HeadlessDriver::execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];

    if (cmd == "load") {
        expect_words(w, 2, 2, "load NAME");
        engine_.load_scene(w[1]);
    } else if (cmd == "step") {
        expect_words(w, 2, 2, "step N");
        long n = integer_arg(w[1], "the frame count");
        if (n < 0)
            throw ScriptError("the frame count must not be negative");
        step(n);
    } else if (cmd == "run") {
        expect_words(w, 2, 2, "run SECONDS");
        // Rounds up to whole frames: with a frame time of 0.1, `run 0.25` makes 3 ticks and `run
        // 0` none.
        double seconds = real_arg(w[1], "the duration");
        if (seconds < 0)
            throw ScriptError("the duration must not be negative");
        // A whisker below a whole frame count (float rounding of 1/60) is that count, not one more.
        const double frames = std::ceil(seconds / dt_ - 1e-6);
        // A count past the frame counter's range has no meaning (and would not convert).
        if (!(frames < static_cast<double>(std::numeric_limits<long>::max())))
            throw ScriptError("the duration " + w[1] + " is too long to count in frames");
        // The cast is valid only after the check above, whose negated form also refuses NaN, as
        // NaN is not less than anything.
        step(static_cast<long>(frames));
    } else if (cmd == "press" || cmd == "release" || cmd == "tap") {
        expect_words(w, 2, 3, (cmd + " NAME [F]").c_str());
        int finger = finger_arg(w, 2);
        // The point is worked out once, so `tap` releases where it pressed even if the object
        // moves or disappears during the frame between.
        auto [x, y] = pointer_point(engine_, shown_object(w[1]));
        if (cmd == "tap") {
            pointer_event("down", x, y, finger);
            // Puts a frame between down and up, so the two events are not queued for the same
            // tick.
            step(1);
            pointer_event("up", x, y, finger);
            step(1);
        } else {
            pointer_event(cmd == "press" ? "down" : "up", x, y, finger);
        }
    } else if (cmd == "click") {
        expect_words(w, 2, 3, "click TEXT [F]");
        int finger = finger_arg(w, 2);
        // Looks for the button by its visible label, where `tap` goes by the object's name.
        auto [x, y] = pointer_point(engine_, button_labelled(w[1]));
        pointer_event("down", x, y, finger);
        step(1);
        pointer_event("up", x, y, finger);
        step(1);
    } else if (cmd == "pointer" || cmd == "world") {
        expect_words(w, 4, 5, (cmd + " down|up|move X Y [F]").c_str());
        float x = static_cast<float>(real_arg(w[2], "X"));
        float y = static_cast<float>(real_arg(w[3], "Y"));
        int finger = finger_arg(w, 4);
        // World coordinates are converted with the camera as it is now; a later camera move does
        // not shift the queued event.
        if (cmd == "world") {
            Vec2 p = engine_.world_to_screen({x, y});
            x = p.x;
            y = p.y;
        }
        pointer_event(w[1], x, y, finger);
    } else if (cmd == "key") {
        expect_words(w, 3, 3, "key down|up KEY");
        if (w[1] != "down" && w[1] != "up")
            throw ScriptError("expected key down or key up, not \"" + w[1] + "\"");
        // A quoted "" counts as a word, so the word count alone would let an empty key name
        // through.
        if (w[2].empty())
            throw ScriptError("the key name is empty");
        engine_.input().queue(KeyEvent{w[2], w[1] == "down"});
    } else if (cmd == "pref") {
        // Checked by hand because w[1] is read next and the two forms need different word counts.
        if (w.size() < 2)
            throw ScriptError("usage: pref set int|real|text KEY VALUE, or pref get KEY");
        Preferences& prefs = runtime_.services().prefs();
        if (w[1] == "set") {
            expect_words(w, 5, 5, "pref set int|real|text KEY VALUE");
            const std::string& type = w[2];
            const std::string& key = w[3];
            if (type == "int") {
                long v = integer_arg(w[4], "an int preference");
                // long may be wider than int, so 3000000000 can get this far and must be refused
                // before the cast would change it.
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
        } else if (w[1] == "get") {
            expect_words(w, 3, 3, "pref get KEY");
            const std::string& key = w[2];
            // Prints the stored type together with the int, real and text readings, whichever type
            // was set.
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
    } else if (cmd == "dump") {
        expect_words(w, 1, 2, "dump [PREFIX]");
        // Without an argument the prefix is empty and matches every name; rfind at position 0 is a
        // plain starts-with test.
        const std::string prefix = w.size() > 1 ? w[1] : std::string();
        for (GameObject* o : engine_.objects()) {
            if (!o->is_destroyed() && o->name().rfind(prefix, 0) == 0)
                print(describe(engine_, *o));
        }
    } else if (cmd == "find") {
        expect_words(w, 2, 2, "find NAME");
        // A missing object is an answer here, not an error: the script goes on, so it can check
        // that something is gone.
        if (GameObject* o = engine_.find_any(w[1])) {
            print(describe(engine_, *o));
        } else {
            Json j;
            j["name"] = w[1];
            j["missing"] = true;
            print(j);
        }
    } else if (cmd == "state") {
        expect_words(w, 1, 2, "state [CLASS]");
        const std::string cls = w.size() > 1 ? w[1] : std::string("DontDestroy_manager");
        Behaviour* b = engine_.find_behaviour_named(cls);
        if (!b)
            throw ScriptError("no live object of class \"" + cls + "\"");
        // write_state() fills the plain JSON type, which sorts its keys, so the result is written
        // out here and not through print(), which takes the ordered type.
        nlohmann::json fields = nlohmann::json::object();
        b->write_state(fields);
        shorten_floats(fields);
        out_ << fields.dump() << "\n";
        out_.flush();
    } else if (cmd == "screen") {
        expect_words(w, 1, 1, "screen");
        const Camera& cam = engine_.camera();
        Json j;
        j["scene"] = engine_.scene_name();
        j["screen"] = engine_.screen_name();
        j["timescale"] = number(engine_.time().time_scale);
        j["frame"] = engine_.time().frame_count;
        j["w"] = engine_.screen().width;
        j["h"] = engine_.screen().height;
        j["camera"] = Json{{"x", number(cam.position.x)},
                           {"y", number(cam.position.y)},
                           {"half_height", number(cam.half_height)},
                           {"rot", number(cam.rotation)}};
        // The key `advert` is always present, null when no advert is showing, so a reader need not
        // test for it.
        if (Advert* ad = runtime_.advert_showing()) {
            j["advert"] = Json{{"kind", advert_kind(ad->kind())},
                               {"seconds_left", number(runtime_.services().ads().seconds_left())}};
        } else {
            j["advert"] = nullptr;
        }
        print(j);
    } else if (cmd == "log") {
        expect_words(w, 1, 1, "log");
        Log::Taken taken = engine_.log().take();
        // The count of dropped lines comes before the lines themselves and is left out when it is
        // 0.
        if (taken.dropped > 0)
            print(Json{{"log_dropped", taken.dropped}});
        for (const std::string& line : taken.lines)
            print(Json{{"log", line}});
    } else if (cmd == "screenshot") {
        expect_words(w, 2, 2, "screenshot FILE");
        // A failed capture ends the script; the line printed below therefore appears only after a
        // successful one.
        if (!engine_.capture_screenshot(w[1]))
            throw ScriptError("could not write the screenshot \"" + w[1] +
                              "\" (no renderer in this build, or "
                              "the file could not be written)");
        print(Json{{"screenshot", w[1]}});
    } else if (cmd == "ads") {
        // This range covers all three forms together; each form then checks its exact count, so
        // `ads finish on` still fails.
        expect_words(w, 2, 3, "ads fill on|off, ads finish or ads close");
        AdNetwork& ads = runtime_.services().ads();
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
    } else {
        throw ScriptError("unknown command \"" + cmd + "\"");
    }
}

// The program's headless mode
// --------------------------------------------------------------------------------------

int run_headless(const AppSettings& settings) {
    std::ifstream file;
    // Standard input is used when no script is named or the name is "-". `file` is declared
    // outside the block because this pointer may refer to it until the script ends.
    std::istream* script = &std::cin;
    if (!settings.script.empty() && settings.script != "-") {
        file.open(settings.script);
        // Checked before the runtime is built, so a wrong path fails without starting the game.
        if (!file) {
            std::cerr << "kabloom: cannot read the script \"" << settings.script << "\"\n";
            return HeadlessDriver::kScriptFailed;
        }
        script = &file;
    }
    Runtime runtime(RuntimeConfig::from(settings));
#ifdef KABLOOM_HAVE_RENDER
    // `screenshot FILE` draws the frame offscreen, with the same drawing code as the window.
    render::install_screenshot_writer(runtime.engine());
#endif
    // The runtime must be started before the first command runs, and it gets the same frame time
    // that the driver passes to each tick.
    runtime.start(settings.dt);
    HeadlessDriver driver(runtime, settings.dt, std::cout, std::cerr);
    return driver.run(*script);
}

}  // namespace kb::app
