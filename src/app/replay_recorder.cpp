/*
 * Writes a running game to a replay file as it is played. open() writes the header and hooks into
 * the runtime; from then on before_tick() writes a frame line and everything that reached the game
 * since the last one, and after_tick() adds what only the tick could reveal. Text gathers in a
 * buffer that goes to disk at the start, on a change of screen and at the end. finish() unhooks,
 * adds the closing state and gives the file its final name. The hooks hold a bare pointer to the
 * recorder, and finish() uses the runtime, so the runtime must outlive the recorder.
 */
#include "app/replay_recorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/replay_digest.h"
#include "app/replay_file.h"
#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_driver.h"
#include "platform/services/file_storage.h"
#include "session/scene_names.h"

namespace kb::app {

namespace {

bool is_battle_screen(const std::string& name) {
    namespace s = session::screens;
    return name == s::kBattleLobby || name == s::kBattleLevels || name == s::kBattlePlayer1 ||
           name == s::kBattlePlayer2;
}

// The dpi is compared exactly, so even a tiny change counts as another screen and gets its own
// line.
bool same(const Screen& a, const Screen& b) {
    return a.width == b.width && a.height == b.height && a.dpi == b.dpi;
}

// Gives the word order that the player's screen_of() reads back: verb, width, height, dpi.
std::string screen_words(const char* verb, const Screen& s) {
    return std::string(verb) + " " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
           float_word(s.dpi);
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::string path, Runtime& runtime)
    : path_(std::move(path)), runtime_(runtime) {}

std::unique_ptr<ReplayRecorder> ReplayRecorder::open(const std::string& path, const AppSettings& settings,
                                                     Runtime& runtime, std::string& error) {
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder(path, runtime));
    // Recording goes to a `.part` file, so the real name appears only once the recording is
    // finished.
    r->out_.open(path + ".part", std::ios::binary | std::ios::trunc);
    if (!r->out_) {
        error = "cannot write the replay \"" + path + "\"";
        return nullptr;
    }
    r->write_header(settings);
    r->flush();
    ReplayRecorder* self = r.get();
    runtime.services().set_tick_observer([self](Engine& e, float dt) { self->before_tick(e, dt); },
                                         [self](Engine& e) { self->after_tick(e); });
    runtime.services().ads().set_action_listener(
        [self](const std::string& action) { self->actions_.push_back("ads " + action); });
    return r;
}

ReplayRecorder::~ReplayRecorder() {
    finish();
}

// Describes the state before the first tick. The values kept here are also the baseline that later
// ticks are compared with, so a surface or screen line appears again only on a change.
void ReplayRecorder::write_header(const AppSettings& settings) {
    Engine& engine = runtime_.engine();
    screen_ = engine.screen();
    // Two screens are tracked: asked_ is the one requested, screen_ the one the scene is laid out
    // for. They start equal and can part when a scene cannot be laid out again.
    asked_ = screen_;
    const Viewport view = engine.viewport();
    surface_width_ = view.surface_width;
    surface_height_ = view.surface_height;
    buffer_ += std::string(ReplayFile::kMagic) + " " + std::to_string(ReplayFile::kFormat) + "\n";
    buffer_ += "version " + quote_word(program_version()) + "\n";
    buffer_ += "seed " + std::to_string(settings.seed) + "\n";
    buffer_ += screen_words("screen", screen_) + "\n";
    buffer_ += "surface " + std::to_string(surface_width_) + " " + std::to_string(surface_height_) + "\n";
    // The settings that change play. The bundled data folder is named as such: its path is this machine's.
    const std::string bundled = FileStorage::file_url(settings.bundled_data_dir) + "/";
    // The comparison is on the whole URL, so settings_for() in the player must build the same form
    // to undo it.
    auto server = [&](const std::string& url) { return url == bundled ? std::string("bundled") : url; };
    const std::vector<std::pair<std::string, std::string>> played = {
        {"level-server", server(settings.services.level_server)},
        {"switch-server", server(settings.services.switch_server)},
        {"switch-token", settings.services.switch_token},
        {"interstitial-unit", settings.services.interstitial_unit},
        {"rewarded-unit", settings.services.rewarded_unit},
        {"ad-load-delay", float_word(settings.ads.load_delay_seconds)},
        {"ad-fill", float_word(settings.ads.fill_rate)},
        {"ad-seconds", float_word(settings.ads.advert_seconds)},
    };
    for (const auto& [name, value] : played)
        buffer_ += "setting " + name + " " + quote_word(value) + "\n";
    Preferences& prefs = runtime_.services().prefs();
    for (const std::string& key : prefs.keys()) {
        // The type is written along with the value because the player picks the matching setter by
        // it. Entries of a type other than these three are left out.
        const std::string type = prefs.type_of(key);
        std::string value;
        if (type == "int")
            value = std::to_string(prefs.get_int(key));
        else if (type == "real")
            value = float_word(prefs.get_real(key));
        else if (type == "text")
            value = prefs.get_text(key);
        else
            continue;
        buffer_ += "pref " + type + " " + quote_word(key) + " " + quote_word(value) + "\n";
    }
    buffer_ += "frames\n";
}

void ReplayRecorder::note_command(const std::vector<std::string>& words) {
    if (!finished_)
        actions_.push_back(join_words(words));
}

// Runs just before the runtime ticks, while the input is still pending and can be read without
// taking it. The line order is the order of replay: surface, screen, actions, then input.
void ReplayRecorder::before_tick(Engine& engine, float real_delta) {
    ++frames_;
    buffer_ += "frame " + std::to_string(frames_) + " " + float_word(real_delta) + "\n";
    const Viewport view = engine.viewport();
    if (view.surface_width != surface_width_ || view.surface_height != surface_height_) {
        surface_width_ = view.surface_width;
        surface_height_ = view.surface_height;
        buffer_ += "surface " + std::to_string(surface_width_) + " " + std::to_string(surface_height_) + "\n";
    }
    if (!same(engine.asked_screen(), asked_)) {
        asked_ = engine.asked_screen();
        buffer_ += screen_words("screen", asked_) + "\n";
    }
    // Actions noted since the previous frame line belong to this frame, in the order they
    // happened. Clearing the list keeps them from being written again with the next frame.
    for (const std::string& action : actions_)
        buffer_ += action + "\n";
    actions_.clear();
    const Input& input = engine.input();
    const auto& pointer = input.pending_pointer();
    // Starts after the events already written for an earlier tick that left them pending. With two
    // written and a third just arrived, written_.pointer is 2 and only index 2 is added.
    for (std::size_t i = written_.pointer; i < pointer.size(); ++i) {
        const PointerEvent& p = pointer[i];
        const char* kind = p.kind == PointerEventKind::down ? "down"
                           : p.kind == PointerEventKind::up ? "up"
                                                            : "move";
        buffer_ += std::string(kind) + " " + std::to_string(p.id) + " " + float_word(p.position.x) + " " +
                   float_word(p.position.y) + "\n";
    }
    const auto& keys = input.pending_keys();
    for (std::size_t i = written_.keys; i < keys.size(); ++i)
        buffer_ += std::string("key ") + (keys[i].down ? "down " : "up ") + quote_word(keys[i].key) + "\n";
    // The wheel is a running sum, not a list, so the difference is written: 3 already written and
    // 5 now pending gives `wheel 2`.
    if (input.pending_wheel() != written_.wheel)
        buffer_ += "wheel " + float_word(input.pending_wheel() - written_.wheel) + "\n";
    const auto& focus = input.pending_focus();
    for (std::size_t i = written_.focus; i < focus.size(); ++i)
        buffer_ += focus[i].focused ? "focus gained\n" : "focus lost\n";
}

void ReplayRecorder::after_tick(Engine& engine) {
    // A frame that ran took the pending input; one held back by an advert left it for the next tick.
    const Input& input = engine.input();
    // After a tick that took its input these are all zero and the next frame writes from the
    // start. After one held back they mark what is already in the file; without them the same
    // events would be replayed twice.
    written_ = {input.pending_pointer().size(), input.pending_keys().size(), input.pending_focus().size(),
                input.pending_wheel()};
    if (!same(engine.screen(), screen_)) {
        // The screen asked for came with the scene built during this tick (the one before could not be
        // laid out again).
        screen_ = engine.screen();
        // This comes after the tick but before the next frame line, so it belongs to the frame
        // just run. The player reads it ahead of that tick and has it ready when the scene is
        // built.
        buffer_ += screen_words("layout", screen_) + "\n";
    }
    if (engine.screen_name() != screen_name_) {
        screen_name_ = engine.screen_name();
        if (is_battle_screen(screen_name_)) {
            engine.log().write(
                "Replay: the online battle depends on the other device and is not recorded; "
                "the recording ends here");
            finish();
            return;
        }
        // A change of screen is the regular point for writing to disk, so between changes the
        // latest frames exist only in the buffer.
        flush();
    }
}

void ReplayRecorder::flush() {
    out_ << buffer_;
    out_.flush();
    buffer_.clear();
}

// Both the battle stop and the destructor come here; the flag makes the second call do nothing,
// and also makes note_command() ignore later commands.
void ReplayRecorder::finish() {
    if (finished_)
        return;
    finished_ = true;
    // Unhooked before the closing state is taken, so no later tick or advert action can add lines
    // after `end`.
    runtime_.services().set_tick_observer({}, {});
    runtime_.services().ads().set_action_listener({});
    buffer_ += "end\n";
    // The same screen_line() and state_digest() calls that run_replay() makes after the last
    // frame, so the two ends can be compared. Invalid UTF-8 is replaced, since dump() would
    // otherwise throw on it.
    buffer_ += "screen " +
               headless::HeadlessDriver::screen_line(runtime_.engine(), runtime_.services())
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               "\n";
    buffer_ +=
        "digest " +
        state_digest(runtime_.engine()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    flush();
    out_.close();
    std::error_code ec;
    // The stream is closed first so that the whole text is in the file before it takes its final
    // name. A failure is only logged, as this may run from the destructor.
    std::filesystem::rename(path_ + ".part", path_, ec);
    if (ec)
        runtime_.engine().log().write("Replay: cannot write " + path_ + " (" + ec.message() + ")");
}

}  // namespace kb::app
