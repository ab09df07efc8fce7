/*
 * Turns a parsed replay back into a live run. settings_for() prepares the settings before a
 * runtime exists, the constructor loads preferences, screen and surface into that runtime, and
 * each play_frame() applies one frame's events and then advances the runtime by the recorded time.
 * Events act at once on the engine or its services, except a layout event, which is held until a
 * scene is built. The file and the runtime are kept by reference, so both must outlive the player.
 */
#include "app/replay_player.h"

#include <charconv>
#include <string>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "platform/services/file_storage.h"

namespace kb::app {

namespace {

// The replay was checked when it was read: every number here parses.
float real_of(const std::string& text) {
    float v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

int int_of(const std::string& text) {
    long long v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return static_cast<int>(v);
}

// The verb is w[0], so `screen 960 540 160` gives width 960, height 540 and dpi 160.
Screen screen_of(const std::vector<std::string>& w) {
    return Screen{int_of(w[1]), int_of(w[2]), real_of(w[3])};
}

}  // namespace

// The settings come in by value, so the caller's own stay as they were. A setting the file does
// not carry keeps the caller's value.
AppSettings ReplayPlayer::settings_for(const ReplayFile& file, AppSettings s,
                                       const std::string& private_dir) {
    s.seed = file.seed;
    s.seed_given = true;
    s.width = file.surface_width;
    s.height = file.surface_height;
    s.private_dir = private_dir;
    s.data_dir = private_dir;
    s.egg_symbols = false;  // the recorded preferences say it
    // The recorder writes the word `bundled` in place of its own machine's folder URL. This turns
    // it back into the folder used here, and must build the URL as the recorder does, trailing
    // slash included.
    const std::string bundled = FileStorage::file_url(s.bundled_data_dir) + "/";
    auto server = [&](const std::string& v) { return v == "bundled" ? bundled : v; };
    if (auto v = file.setting("level-server"))
        s.services.level_server = server(*v);
    if (auto v = file.setting("switch-server"))
        s.services.switch_server = server(*v);
    if (auto v = file.setting("switch-token"))
        s.services.switch_token = *v;
    if (auto v = file.setting("interstitial-unit"))
        s.services.interstitial_unit = *v;
    if (auto v = file.setting("rewarded-unit"))
        s.services.rewarded_unit = *v;
    if (auto v = file.setting("ad-load-delay"))
        s.ads.load_delay_seconds = real_of(*v);
    if (auto v = file.setting("ad-fill"))
        s.ads.fill_rate = real_of(*v);
    if (auto v = file.setting("ad-seconds"))
        s.ads.advert_seconds = real_of(*v);
    return s;
}

ReplayPlayer::ReplayPlayer(const ReplayFile& file, Runtime& runtime) : file_(file), runtime_(runtime) {
    Preferences& prefs = runtime.services().prefs();
    for (const ReplayFile::Pref& p : file.prefs) {
        if (p.type == "int")
            prefs.set_int(p.key, int_of(p.value));
        else if (p.type == "real")
            prefs.set_real(p.key, real_of(p.value));
        else
            prefs.set_text(p.key, p.value);
    }
    Engine& engine = runtime.engine();
    engine.screen() = Screen{file.screen_width, file.screen_height, file.screen_dpi};
    surface_width_ = file.surface_width;
    surface_height_ = file.surface_height;
    engine.set_surface_size(surface_width_, surface_height_);
    // A recorded layout is used for one scene build and then dropped, so later builds keep the
    // screen in force. The lambda holds `this`, which is why the destructor has to clear the hook.
    engine.set_before_scene_build([this] {
        if (layout_) {
            runtime_.engine().screen() = *layout_;
            layout_.reset();
        }
    });
}

ReplayPlayer::~ReplayPlayer() {
    runtime_.engine().set_before_scene_build({});
}

void ReplayPlayer::apply(const std::vector<std::string>& w) {
    Engine& engine = runtime_.engine();
    const std::string& verb = w[0];
    if (verb == "down" || verb == "up" || verb == "move") {
        const PointerEventKind kind = verb == "down" ? PointerEventKind::down
                                      : verb == "up" ? PointerEventKind::up
                                                     : PointerEventKind::move;
        engine.input().queue(PointerEvent{kind, int_of(w[1]), {real_of(w[2]), real_of(w[3])}});
    } else if (verb == "key") {
        engine.input().queue(KeyEvent{w[2], w[1] == "down"});
    } else if (verb == "wheel") {
        engine.input().queue(WheelEvent{real_of(w[1])});
    } else if (verb == "focus") {
        engine.input().queue(FocusEvent{w[1] == "gained"});
    } else if (verb == "ads") {
        // The last branch takes `ads fill on|off`, where w[2] carries the state.
        SimulatedAdNetwork& ads = runtime_.services().ads();
        if (w[1] == "close")
            ads.close();
        else if (w[1] == "finish")
            ads.finish();
        else if (w[1] == "click")
            ads.click();
        else
            ads.set_fill(w[2] == "on");
    } else if (verb == "load") {
        engine.load_scene(w[1]);
    } else if (verb == "pref") {
        // In `pref set int level 3`, w[2] is the type, w[3] the key and w[4] the value.
        Preferences& prefs = runtime_.services().prefs();
        if (w[2] == "int")
            prefs.set_int(w[3], int_of(w[4]));
        else if (w[2] == "real")
            prefs.set_real(w[3], real_of(w[4]));
        else
            prefs.set_text(w[3], w[4]);
    } else if (verb == "surface") {
        // Remembered as well as applied, so that restore_surface() can come back to this size
        // after a window has set its own.
        surface_width_ = int_of(w[1]);
        surface_height_ = int_of(w[2]);
        engine.set_surface_size(surface_width_, surface_height_);
    } else if (verb == "screen") {
        engine.resize_screen(screen_of(w));
    } else if (verb == "layout") {
        // Only stored here: the scene on display must keep its screen until the tick builds the
        // next one.
        layout_ = screen_of(w);
    }
}

void ReplayPlayer::restore_surface() {
    runtime_.engine().set_surface_size(surface_width_, surface_height_);
}

bool ReplayPlayer::play_frame() {
    if (next_ >= file_.frames.size())
        return false;
    const ReplayFile::Frame& frame = file_.frames[next_];
    // Events go in before the tick so that this tick sees them; those of the first frame go in
    // even before start().
    for (const auto& event : frame.events)
        apply(event);
    if (next_ == 0)
        runtime_.start(frame.dt);
    else
        runtime_.tick(frame.dt);
    // Counted after the tick, so frames_played() covers finished frames only.
    ++next_;
    return true;
}

}  // namespace kb::app
