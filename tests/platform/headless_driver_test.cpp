/*
 * Checks the headless driver's script language from both ends: how a line is split into words, and
 * what whole scripts do to a small scene. The fixture loads "Home", ticks one frame, then gives
 * the engine and two string streams to a driver. Tests feed it text through `run`, read the
 * printed JSON back with `lines`, `only_line` or `counter`, and look into the engine for what is
 * not printed. The streams are emptied at each `run`, while the engine, held fingers, frame count
 * and log position carry on, so the order of runs within a test matters.
 */
#include "platform/headless/headless_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/test_world.h"

namespace kb::headless {
namespace {

using Json = nlohmann::json;
using Words = std::vector<std::string>;

// Line splitting --------------------------------------------------------------------------------------

TEST(SplitScriptLineTest, WordsQuotesEscapesAndComments) {
    struct Case {
        const char* line;
        Words words;
    };
    // The C++ literal takes off one layer of backslashes first. `\\n` reaches the splitter as a
    // backslash and an n and becomes a line break, while `\\t` is no known escape and stays as two
    // characters. A quoted empty word counts as a word, and quotes in the middle of a word join:
    // `a"b c"d` is one word.
    const Case cases[] = {
        {"step 5", {"step", "5"}},
        {"  \tstep   5  \r", {"step", "5"}},
        {"", {}},
        {"   ", {}},
        {"# a comment", {}},
        {"step 5 # and a comment", {"step", "5"}},
        {"step 5# glued comment", {"step", "5"}},
        {"click \"Next Level\"", {"click", "Next Level"}},
        {"pref set text k \"a#b\"", {"pref", "set", "text", "k", "a#b"}},
        {"pref set text k \"\"", {"pref", "set", "text", "k", ""}},
        {"x \"line one\\nline two\"", {"x", "line one\nline two"}},
        {"x \"say \\\"hi\\\"\"", {"x", "say \"hi\""}},
        {"x \"back\\\\slash\"", {"x", "back\\slash"}},
        {"x \"tab\\tstays\"", {"x", "tab\\tstays"}},
        {"x a\"b c\"d", {"x", "ab cd"}},
        {"press \"OK btn\" 1", {"press", "OK btn", "1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_script_line(c.line), c.words) << c.line;
}

TEST(SplitScriptLineTest, UnterminatedQuoteIsAnError) {
    // In the second line the backslash takes the last quote as a character, so the word never
    // closes; the third opens a quote at the very end.
    for (const char* line : {"click \"Next", "x \"a\\\"", "\""})
        EXPECT_THROW(split_script_line(line), ScriptError) << line;
}

// The driver on a small scene of its own ----------------------------------------------------------------

/// Builds a shown button "built_in_start" when it starts.
class Assembler : public Behaviour {
  public:
    std::string_view class_name() const override { return "Assembler"; }
    // The button exists only once this hook has run, which is later than the building of the
    // scene. The wait-scene test on "Assembled" depends on that gap.
    void start() override {
        GameObject& canvas = engine().create_object("assembled_canvas");
        canvas.add_ui({0, 0}, {960, 540});
        GameObject& b = engine().create_object("built_in_start", &canvas);
        b.add_ui({0, 0}, {100, 100});
        b.add_button();
    }
};

/// Counts what the scene's controls and keys did; printable with `state Counter`.
class Counter : public Behaviour {
  public:
    std::string_view class_name() const override { return "Counter"; }
    // Tests look these keys up by name in parsed JSON, where a missing key reads as null, so a key
    // renamed here must be renamed in the tests too.
    void write_state(nlohmann::json& out) const override {
        out["presses"] = presses;
        out["releases"] = releases;
        out["clicks"] = clicks;
        out["fire_clicks"] = fire_clicks;
        out["speed"] = speed;
        out["last"] = last;
    }
    int presses = 0;
    int releases = 0;
    int clicks = 0;
    int fire_clicks = 0;
    // As a double, 0.1f is about 0.1000000015, so this start value shows whether a float field is
    // printed as its short decimal.
    float speed = 0.1f;
    std::string last;
};

/// "Home": a canvas with a direction button "left" and a "fire" button labelled "Fire!", a hidden button
/// labelled "Hidden", a world object "tank" and the counter. "Other": one object "other_thing".
void register_test_scenes(Engine& engine) {
    engine.scenes().add_part("Home", [](Engine& e) {
        GameObject& counter_object = e.create_object("counter");
        // The button callbacks below keep a reference to this counter, so it has to live as long
        // as the buttons; all of them belong to the same scene.
        Counter& counter = counter_object.add<Counter>();
        GameObject& canvas = e.create_object("Canvas");
        canvas.add_ui({0, 0}, {0, 0}).stretch = true;

        GameObject& left = e.create_object("left", &canvas);
        // Offsets run from the middle of the canvas with y upwards, while pixels count down from
        // the top: 960 / 2 - 300 = 180 and 540 / 2 + 150 = 420.
        left.add_ui({-300, -150}, {100, 100});  // screen centre (180, 420)
        left.add_sprite("ui", 3);
        Button& lb = left.add_button();
        // Press, release and click are counted apart, so a test can tell a finger still held (1,
        // 0, 0) from a finished click (1, 1, 1).
        lb.on_press = [&counter] { ++counter.presses; };
        lb.on_release = [&counter] { ++counter.releases; };
        lb.on_click = [&counter] { ++counter.clicks; };

        GameObject& fire = e.create_object("fire", &canvas);
        fire.add_ui({300, -150}, {100, 100});  // screen centre (780, 420)
        fire.add_button().on_click = [&counter] {
            ++counter.fire_clicks;
            counter.last = "fire";
        };
        // The label is a child stretched over its button. `click Fire!` and `wait-text Fire!` go
        // by this text, not by the object name "fire".
        GameObject& label = e.create_object("Text", &fire);
        label.add_ui({0, 0}, {0, 0}).stretch = true;
        label.add_text("Fire!", 30);

        GameObject& hidden = e.create_object("hidden", &canvas);
        hidden.add_ui({0, 0}, {100, 100});
        hidden.add_button();
        hidden.add_text("Hidden");
        // Inactive but still in the scene: `find` and `dump` describe it, while `press`, `click`
        // and `wait-text` must refuse it.
        hidden.set_active(false);

        GameObject& tank = e.create_object("tank");
        tank.set_tag("player");
        tank.set_position(Vec3{2, 1, 0.5f});
        // These fractions are exact in binary, so the tests can compare the printed numbers with
        // plain equality.
        tank.add_sprite("tank_sprite_1", 4).color = {1, 0.5f, 0.25f, 0.5f};
        tank.add_animator("tank_move");
        tank.local_scale = {2, 1.5f, 1};
        tank.set_rotation(90);
        // The key is tied to the button by its object name, so Space adds to `fire_clicks` without
        // any pointer.
        e.bind_key("Space", "fire");
    });
    engine.scenes().add_part("Other", [](Engine& e) { e.create_object("other_thing"); });
    // A screen that builds its button when its object starts, as the game's screens do.
    engine.scenes().add_part("Assembled", [](Engine& e) { e.create_object("assembler").add<Assembler>(); });
    // `screen` then prints both names: "scene" is the one asked for, "other", and "screen" the one
    // it stands for, "Other".
    engine.scenes().alias("other", "Other");
}

// GoogleTest makes a new fixture for each test, so no test sees another's scene, preferences
// object or log. `driver` is declared last and so destroyed first, before the world and the
// streams it was built on.
class DriverTest : public ::testing::Test {
  protected:
    DriverTest()
        : world(5, [](ServiceBundleConfig& c) {
              // With no delay an advert is ready at the next tick, so a single `step 1` is enough
              // between asking for it and showing it.
              c.ads.load_delay_seconds = 0.0f;
              // Long enough to outlast the 31 frames (about 0.52 s) that the advert test steps
              // through before it ends the advert itself.
              c.ads.advert_seconds = 5.0f;
          }) {
        // Started the way the program starts: "Home" at once, then one frame.
        world.engine.screen().width = 960;
        world.engine.screen().height = 540;
        register_test_scenes(world.engine);
        // Loads by name, so the scenes have to be registered before this.
        world.engine.load_scene_now("Home");
        // This tick makes the frame count 1, which the first driver test expects.
        world.bundle().tick(world.engine, kDt);
        driver = std::make_unique<HeadlessDriver>(world.engine, world.bundle(), kDt, out, err);
    }

    /// Runs a script; returns the exit status. `lines()` then holds what it printed.
    int run(const std::string& script) {
        // Without this, `lines` would also return what earlier runs printed, and the checks on
        // exact error text would see old messages.
        out.str("");
        err.str("");
        std::istringstream in(script);
        return driver->run(in);
    }
    // Parses each printed line by itself, so a line that is not one whole JSON value throws and
    // fails the test.
    std::vector<Json> lines() const {
        std::vector<Json> parsed;
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line))
            parsed.push_back(Json::parse(line));
        return parsed;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no output
    // it gives a null value instead of reading past the end; with several lines it gives the first
    // and the test fails.
    Json only_line() const {
        auto l = lines();
        EXPECT_EQ(l.size(), 1u) << out.str();
        return l.empty() ? Json() : l[0];
    }
    // This is a run of its own: it empties `out` and `err`, so earlier output must be read before
    // calling it. It steps no frame, so input still waiting stays waiting.
    Json counter() {
        EXPECT_EQ(run("state Counter"), 0) << err.str();
        return only_line();
    }

    // At 60 frames a second, half a second of script time is 30 frames; the expected frame counts
    // below are worked out from this.
    static constexpr float kDt = 1.0f / 60.0f;
    test::TestWorld world;
    std::ostringstream out, err;
    std::unique_ptr<HeadlessDriver> driver;
};

TEST_F(DriverTest, StartsOnHomeAfterOneFrame) {
    ASSERT_EQ(run("screen"), 0);
    Json s = only_line();
    EXPECT_EQ(s["scene"], "Home");
    EXPECT_EQ(s["screen"], "Home");
    EXPECT_EQ(s["frame"], 1);
    EXPECT_EQ(s["w"], 960);
    EXPECT_EQ(s["h"], 540);
    EXPECT_EQ(s["timescale"], 1.0);
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(s["camera"], (Json{{"x", 0.0}, {"y", 0.0}, {"half_height", 5.0}, {"rot", 0.0}}));
    EXPECT_TRUE(s["advert"].is_null());
}

TEST_F(DriverTest, StepAndRunRoundFramesUp) {
    struct Case {
        const char* command;
        int frames;
    };
    // 0.51 s is 30.6 frames and becomes 31, while 0.5 s is 30 and must not gain one from float
    // rounding.
    const Case cases[] = {{"step 0", 0},    {"step 7", 7}, {"run 0.5", 30},
                          {"run 0.51", 31}, {"run 1", 60}, {"run 0", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(run("screen"), 0);
        // The count goes on growing from case to case, so each case compares against the frame it
        // began at. `screen` itself runs no frame.
        long before = only_line()["frame"];
        ASSERT_EQ(run(std::string(c.command) + "\nscreen"), 0) << c.command << err.str();
        EXPECT_EQ(only_line()["frame"].get<long>() - before, c.frames) << c.command;
    }
}

TEST_F(DriverTest, LoadTakesEffectAfterTheNextFrame) {
    // `load` only asks for the scene: the first `screen` still reports Home, and the change shows
    // after the step. Finding an object that is gone prints a "missing" line and does not stop the
    // script.
    ASSERT_EQ(run("load other\nscreen\nstep 1\nscreen\nfind other_thing\nfind tank"), 0) << err.str();
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0]["screen"], "Home");
    EXPECT_EQ(l[1]["scene"], "other");
    EXPECT_EQ(l[1]["screen"], "Other");
    EXPECT_EQ(l[2]["name"], "other_thing");
    EXPECT_EQ(l[3], (Json{{"name", "tank"}, {"missing", true}}));
}

TEST_F(DriverTest, DumpAndFindDescribeObjects) {
    ASSERT_EQ(run("find tank"), 0);
    Json t = only_line();
    EXPECT_EQ(t["name"], "tank");
    EXPECT_EQ(t["tag"], "player");
    EXPECT_EQ(t["active"], true);
    EXPECT_EQ(t["visible"], true);
    EXPECT_EQ(t["x"], 2.0);
    EXPECT_EQ(t["y"], 1.0);
    EXPECT_EQ(t["z"], 0.5);
    EXPECT_EQ(t["rot"], 90.0);
    EXPECT_EQ(t["sx"], 2.0);
    EXPECT_EQ(t["sy"], 1.5);
    EXPECT_TRUE(t["parent"].is_null());
    EXPECT_EQ(t["sprite"], "tank_sprite_1:4");
    EXPECT_EQ(t["anim"], "tank_move");
    EXPECT_EQ(t["color"], (Json{1.0, 0.5, 0.25, 0.5}));
    // Keys for parts an object does not have are left out: the tank is no canvas object and has no
    // label. "parent" differs, as it is there but null for a root object.
    EXPECT_FALSE(t.contains("w"));
    EXPECT_FALSE(t.contains("text"));

    ASSERT_EQ(run("dump Text"), 0);
    Json label = only_line();
    EXPECT_EQ(label["text"], "Fire!");
    EXPECT_EQ(label["font"], 30);
    EXPECT_EQ(label["parent"], "fire");

    // The word after `dump` matches part of a name, so "hid" is enough for "hidden".
    ASSERT_EQ(run("dump hid"), 0);
    Json h = only_line();
    EXPECT_EQ(h["active"], false);
    EXPECT_EQ(h["visible"], false);
    EXPECT_EQ(h["w"], 100.0);
    EXPECT_EQ(h["ax"], 0.0);

    ASSERT_EQ(run("dump"), 0);
    // With no word, `dump` prints one line for each object of the engine, inactive ones included.
    EXPECT_EQ(lines().size(), world.engine.objects().size());
    // A filter that matches nothing is a success with no output, unlike `find`, which prints a
    // line for a missing name.
    ASSERT_EQ(run("dump zzz"), 0);
    EXPECT_TRUE(out.str().empty());
}

TEST_F(DriverTest, ScreenRectsAreWholePicturePixels) {
    // A picture twice as tall as the screen: the screen sits in a band 270 pixels down.
    world.engine.set_surface_size(960, 1080);
    GameObject& crate = world.engine.create_object("crate");
    // The size is given by hand because the sheet is unknown; without it there would be no rect to
    // expect, as with the tank below.
    crate.add_sprite("no_such_sheet", 0).size = {1.0f, 1.0f};
    crate.local_scale = {2.0f, 1.0f, 1.0f};
    crate.set_rotation(90);
    struct Case {
        const char* name;
        Json rect;
    };
    // For "left": x is 180 - 50 = 130, y is 420 - 50 + 270 = 640. For "crate": 540 pixels over 10
    // units give 54 a unit, so 2 by 1 units are 108 by 54, turned to 54 by 108, around the
    // picture's middle (480, 540).
    const Case cases[] = {
        {"left", {130.0, 640.0, 100.0, 100.0}},  // centre (180, 420) on the screen
        {"Text", {730.0, 640.0, 100.0, 100.0}},  // stretched over its button
        {"hidden", {430.0, 490.0, 100.0, 100.0}},
        // Camera at the origin, 54 pixels a unit: 2 by 1 units turned upright.
        {"crate", {453.0, 486.0, 54.0, 108.0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("find ") + c.name), 0) << err.str();
        const Json line = only_line();
        ASSERT_TRUE(line.contains("screen_rect")) << c.name;
        ASSERT_EQ(line["screen_rect"].size(), 4u) << c.name;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(line["screen_rect"][i].get<double>(), c.rect[i].get<double>(), 0.01)
                << c.name << " " << i;
    }
    // A picture of an unknown sheet at its natural size has no known rect; an object without a sprite none.
    ASSERT_EQ(run("find tank"), 0);
    // The two cases print differently: null when there is a sprite whose rect cannot be known, no
    // key at all when there is nothing to draw.
    EXPECT_TRUE(only_line()["screen_rect"].is_null());
    ASSERT_EQ(run("find counter"), 0);
    EXPECT_FALSE(only_line().contains("screen_rect"));
}

TEST_F(DriverTest, ResizeGivesANewPictureAndAsksForItsScreen) {
    // The surface takes the new size while the screen keeps its old width, so the two are checked
    // apart.
    ASSERT_EQ(run("resize 720 1280\nstep 1\nscreen"), 0) << err.str();
    const Json s = only_line();
    EXPECT_EQ(s["surface"]["w"], 720);
    EXPECT_EQ(s["surface"]["h"], 1280);
    // This screen cannot be placed again: it stays as built, letterboxed, and the next one takes the size.
    EXPECT_EQ(s["w"], 960);
    EXPECT_EQ(world.engine.asked_screen().width, 720);
    EXPECT_EQ(world.engine.asked_screen().height, 540) << "the landscape screen inside a portrait picture";
    // Both sizes must be whole numbers above zero, and 16385 is already too large.
    for (const char* bad :
         {"resize 0 100", "resize 100 -1", "resize 100 16385", "resize wide 100", "resize 100"})
        EXPECT_NE(run(bad), 0) << bad;
}

TEST_F(DriverTest, SeveralFingersOnSeveralButtons) {
    // The last word is the finger. Finger 0 keeps "left" down while three others click "fire", so
    // each finger needs its own state. `tap` and `click` run the frames they need, which is why no
    // step follows them.
    ASSERT_EQ(run("press left 0\nstep 1\ntap fire 1\ntap fire 2\nclick Fire! 3"), 0) << err.str();
    Json c = counter();
    EXPECT_EQ(c["presses"], 1);
    EXPECT_EQ(c["releases"], 0) << "the direction is still held";
    EXPECT_EQ(c["fire_clicks"], 3);
    // Finger 0 is still down from the previous run; letting go over the same button gives both the
    // release and the click.
    ASSERT_EQ(run("release left 0\nstep 1"), 0);
    c = counter();
    EXPECT_EQ(c["releases"], 1);
    EXPECT_EQ(c["clicks"], 1);
}

// Nothing takes the sound requests in a headless run: many clicks keep the queue at its bound, the latest
// clicks last.
TEST_F(DriverTest, ClicksWithoutASoundFrontEndKeepTheSoundQueueBounded) {
    world.engine.set_click_sound("Sounds/click");
    std::string script;
    // Three times the bound, so the queue overflows long before the script ends.
    const int taps = static_cast<int>(Audio::kMaxPendingRequests) * 3;
    for (int i = 0; i < taps; ++i)
        script += "tap fire\n";
    ASSERT_EQ(run(script), 0) << err.str();
    EXPECT_EQ(counter()["fire_clicks"], taps);
    EXPECT_EQ(world.engine.audio().pending().size(), Audio::kMaxPendingRequests);
    // Playing into a full queue drops the oldest request and adds the new one at the back, so the
    // size stays the same and older clicks are still in front.
    world.engine.audio().play("Sounds/last");
    EXPECT_EQ(world.engine.audio().pending().size(), Audio::kMaxPendingRequests);
    EXPECT_EQ(world.engine.audio().pending().back().name, "Sounds/last");
    EXPECT_EQ(world.engine.audio().pending().front().name, "Sounds/click");
}

TEST_F(DriverTest, PressWaitsForTheNextFrame) {
    // `press` only queues the finger, and neither the end of the script nor `counter` runs a
    // frame, so the button hears it after the explicit step.
    ASSERT_EQ(run("press left"), 0);
    EXPECT_EQ(counter()["presses"], 0);
    ASSERT_EQ(run("step 1"), 0);
    EXPECT_EQ(counter()["presses"], 1);
}

TEST_F(DriverTest, PointerAndWorldCoordinates) {
    // Down and up both arrive before a single frame and must still make one click.
    ASSERT_EQ(run("pointer down 780 420 4\npointer up 780 420 4\nstep 1"), 0) << err.str();
    EXPECT_EQ(counter()["fire_clicks"], 1);

    // The words are x, y and finger. At 54 pixels a unit, world (2, 1) is screen (480 + 108, 270 -
    // 54) = (588, 216), the place where the tank stands.
    ASSERT_EQ(run("world move 2 1 2\nstep 1"), 0) << err.str();
    Vec2 expected = world.engine.world_to_screen({2, 1});
    const PointerState& p = world.engine.input().pointer(2);
    EXPECT_FLOAT_EQ(p.position.x, expected.x);
    EXPECT_FLOAT_EQ(p.position.y, expected.y);

    // A world object is pressed at its position through the camera.
    auto [x, y] = HeadlessDriver::pointer_point(world.engine, *world.engine.find("tank"));
    EXPECT_FLOAT_EQ(x, expected.x);
    EXPECT_FLOAT_EQ(y, expected.y);
    // A canvas object is pressed at the middle of its own rect, with no camera involved.
    auto [bx, by] = HeadlessDriver::pointer_point(world.engine, *world.engine.find("fire"));
    EXPECT_FLOAT_EQ(bx, 780.0f);
    EXPECT_FLOAT_EQ(by, 420.0f);
}

TEST_F(DriverTest, KeysReachTheEngine) {
    // Down and up are put in separate frames so that the held state can be seen between them.
    ASSERT_EQ(run("key down Space\nstep 1"), 0);
    EXPECT_TRUE(world.engine.input().key_held("Space"));
    ASSERT_EQ(run("key up Space\nstep 1"), 0);
    EXPECT_EQ(counter()["fire_clicks"], 1);
    EXPECT_FALSE(world.engine.input().key_held("Space"));
}

TEST_F(DriverTest, PreferencesSetAndGet) {
    // The quoted text holds escaped quotes and a #, which must be neither the end of the word nor
    // the start of a comment.
    ASSERT_EQ(run("pref set int level 7\n"
                  "pref set real volume 0.1\n"
                  "pref set text \"player name\" \"Bao \\\"Bo\\\" #1\"\n"
                  "pref get level\npref get volume\npref get \"player name\"\npref get never_set"),
              0)
        << err.str();
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    // A `pref get` line has a field for each type, with zero or empty text in those not stored; a
    // key that was never set has an empty type and is no error.
    EXPECT_EQ(l[0], (Json{{"key", "level"}, {"type", "int"}, {"int", 7}, {"real", 0.0}, {"text", ""}}));
    EXPECT_EQ(l[1]["type"], "real");
    EXPECT_EQ(l[1]["real"], 0.1);
    EXPECT_EQ(l[2]["text"], "Bao \"Bo\" #1");
    EXPECT_EQ(l[3], (Json{{"key", "never_set"}, {"type", ""}, {"int", 0}, {"real", 0.0}, {"text", ""}}));
    EXPECT_EQ(world.bundle().prefs().get_int("level"), 7);
}

TEST_F(DriverTest, StateWritesTheClassFieldsWithShortFloats) {
    Json c = counter();
    EXPECT_EQ(c["speed"], 0.1) << "a float field prints as the decimal it holds";
    EXPECT_EQ(c["last"], "");
}

// Script words, stored texts, scene names and server files may hold any bytes; what the driver prints
// stays UTF-8 (each bad piece one U+FFFD) and the script goes on.
TEST_F(DriverTest, TextsThatAreNotUtf8PrintWithReplacementsAndNothingStops) {
    // These three bytes are the replacement character written in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    auto* c = dynamic_cast<Counter*>(world.engine.find_behaviour_named("Counter"));
    ASSERT_NE(c, nullptr);
    c->last = "caf\xE9";  // a Latin-1 byte, as from a level file
    // A hex escape in a C++ literal swallows all hex digits after it; \xFF followed by "me" works
    // because m is not one. The lone \xC3 opens a two-byte character that the quote cuts off, so
    // it gives one replacement.
    ASSERT_EQ(run("find go\xFF\n"
                  "pref set text name \"\xC3\"\n"
                  "pref get name\n"
                  "load Ho\xFFme\n"
                  "step 1\n"
                  "log\n"
                  "state Counter\n"),
              0)
        << err.str();
    auto l = lines();  // parsing fails on anything that is not UTF-8
    ASSERT_EQ(l.size(), 4u) << out.str();
    EXPECT_EQ(l[0], (Json{{"name", "go" + r}, {"missing", true}}));
    EXPECT_EQ(l[1]["text"], r);
    EXPECT_EQ(l[2], (Json{{"log", "Unknown scene: Ho" + r + "me"}}));
    EXPECT_EQ(l[3]["last"], "caf" + r);
    EXPECT_EQ(world.bundle().prefs().get_text("name"), "\xC3") << "the stored text itself is kept as given";

    // Error messages get the same replacement as the output, even for the unknown command word
    // itself.
    EXPECT_EQ(run("bogus\xFF"), HeadlessDriver::kScriptFailed);
    EXPECT_EQ(err.str(), "kabloom: script line 1: unknown command \"bogus" + r + "\"\n");
}

TEST_F(DriverTest, LogPrintsEachNewLineOnce) {
    world.engine.log().write("first line");
    world.engine.log().write("second \"quoted\" line");
    ASSERT_EQ(run("log"), 0);
    auto l = lines();
    // Starting the scene may have written lines of its own, so only the last two are compared.
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], (Json{{"log", "first line"}}));
    EXPECT_EQ(l.back(), (Json{{"log", "second \"quoted\" line"}}));
    // An unknown scene is logged by `load` at once, without a step. The second `log` adds nothing
    // because the reading position has moved on.
    ASSERT_EQ(run("load Nowhere\nlog\nlog"), 0);
    EXPECT_EQ(lines(), (std::vector<Json>{Json{{"log", "Unknown scene: Nowhere"}}}));
}

TEST_F(DriverTest, LogSaysHowManyLinesTheRingDroppedBeforeTheOnesItKept) {
    Log& log = world.engine.log();
    // Reads away what is already there, so that the count of dropped lines starts from here.
    ASSERT_EQ(run("log"), 0);
    const std::size_t written = log.capacity() + 5;
    for (std::size_t i = 0; i < written; ++i)
        log.write("line " + std::to_string(i));
    ASSERT_EQ(run("log"), 0);
    auto l = lines();
    ASSERT_EQ(l.size(), log.capacity() + 1);
    EXPECT_EQ(l[0], (Json{{"log_dropped", 5}}));
    EXPECT_EQ(l[1], (Json{{"log", "line 5"}}));
    EXPECT_EQ(l.back(), (Json{{"log", "line " + std::to_string(written - 1)}}));
    log.write("after");
    ASSERT_EQ(run("log"), 0);
    EXPECT_EQ(lines(), (std::vector<Json>{Json{{"log", "after"}}})) << "no dropped line when none were lost";
}

TEST_F(DriverTest, AnAdvertInFrontPausesTheGameUntilItEnds) {
    AdNetwork& ads = world.bundle().ads();
    std::shared_ptr<Advert> advert;
    // The callback comes during the next step, not from this call, so `advert` is empty until
    // then.
    ads.load_rewarded("unit", AdRequest{},
                      [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = a; });
    ASSERT_EQ(run("step 1"), 0);
    ASSERT_TRUE(advert);
    bool rewarded = false;
    advert->show([&](const AdReward&) { rewarded = true; });
    // While the advert is in front, a step still moves its time on, but the engine's frame count
    // stands still. `ads finish` ends it, and the two steps after that run the game again.
    ASSERT_EQ(run("step 1\nscreen\nstep 30\nscreen\nads finish\nstep 2\nscreen"), 0) << err.str();
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    ASSERT_TRUE(l[0]["advert"].is_object()) << l[0];
    EXPECT_EQ(l[0]["advert"]["kind"], "rewarded");
    EXPECT_EQ(l[1]["frame"], l[0]["frame"]) << "no frame runs behind an advert";
    EXPECT_LT(l[1]["advert"]["seconds_left"].get<double>(), l[0]["advert"]["seconds_left"].get<double>());
    EXPECT_TRUE(l[2]["advert"].is_null());
    EXPECT_GT(l[2]["frame"].get<long>(), l[1]["frame"].get<long>());
    EXPECT_TRUE(rewarded);
}

TEST_F(DriverTest, AdsFillOffMakesLoadsFail) {
    ASSERT_EQ(run("ads fill off"), 0);
    bool failed = false;
    // A failed load calls back with no advert and with an error; both are required here.
    world.bundle().ads().load_interstitial(
        "unit", AdRequest{}, [&](std::shared_ptr<Advert> a, std::optional<AdError> e) { failed = !a && e; });
    ASSERT_EQ(run("step 2"), 0);
    EXPECT_TRUE(failed);
}

TEST_F(DriverTest, ScreenshotWithoutARendererFails) {
    // The message is checked in pieces because the path in between changes with the temporary
    // folder.
    EXPECT_EQ(run("screenshot " + world.private_dir() + "/shot.png"), HeadlessDriver::kScriptFailed);
    EXPECT_NE(err.str().find("script line 1"), std::string::npos);
    EXPECT_NE(err.str().find(": no renderer in this build\n"), std::string::npos) << err.str();
}

TEST_F(DriverTest, BadLinesStopTheScriptWithStatusTwo) {
    // The lines fail for different reasons: an unknown command, too few or too many words, a
    // number that is malformed, negative or beyond 32 bits (99999999999), or a target that is
    // absent or not shown.
    const char* bad[] = {"frobnicate",
                         "load",
                         "step",
                         "step x",
                         "step -1",
                         "step 1 2",
                         "run soon",
                         "run -1",
                         "press nobody",
                         "press hidden",
                         "press left x",
                         "tap left -1",
                         "click Hidden",
                         "click Nothing",
                         "pointer sideways 1 2",
                         "pointer down 1",
                         "pointer down one 2",
                         "world down 1",
                         "key left Z",
                         "key down",
                         "focus",
                         "focus away",
                         "pref set int k 4.5",
                         "pref set int k 99999999999",
                         "pref set real k abc",
                         "pref set colour k v",
                         "pref set int k",
                         "pref get",
                         "pref delete k",
                         "state Nobody",
                         "state",
                         "find",
                         "screen now",
                         "log more",
                         "screenshot",
                         "ads",
                         "ads fill maybe",
                         "ads fill",
                         "ads skip",
                         "click \"Fire!",
                         "wait-scene Home",
                         "wait-scene Home soon",
                         "wait-scene Home -1",
                         "wait-text Fire! 1 2"};
    for (const char* line : bad) {
        // The comment line counts too, so the bad line is number 3. The `screen` after it would
        // print a second line if the script went on.
        EXPECT_EQ(run(std::string("screen\n# fine so far\n") + line + "\nscreen"),
                  HeadlessDriver::kScriptFailed)
            << line;
        EXPECT_EQ(lines().size(), 1u) << line << ": output before the bad line stays, nothing after";
        EXPECT_NE(err.str().find("kabloom: script line 3: "), std::string::npos) << line << ": " << err.str();
    }
}

TEST_F(DriverTest, WaitsRunFramesUntilTheSceneOrTextIsThere) {
    struct Case {
        const char* script;
        int frames;  // frames the wait ran
    };
    // The condition is looked at before any frame runs, so a scene or text already there costs no
    // frames, even with a limit of 0 seconds.
    const Case cases[] = {
        {"wait-scene Home 1", 0},               // already there
        {"wait-text Fire! 0", 0},               // a child label of a shown button
        {"load Other\nwait-scene Other 1", 2},  // built after the next frame, started in the one after
        {"load other\nwait-scene other 1", 2},  // by the name asked for
    };
    for (const Case& c : cases) {
        // Home as the program starts it: built, then one frame.
        world.engine.load_scene_now("Home");
        world.bundle().tick(world.engine, kDt);
        ASSERT_EQ(run("screen"), 0);
        long before = only_line()["frame"];
        ASSERT_EQ(run(std::string(c.script) + "\nscreen"), 0) << c.script << err.str();
        EXPECT_EQ(only_line()["frame"].get<long>() - before, c.frames) << c.script;
    }
}

TEST_F(DriverTest, AWaitedSceneHasBuiltWhatItsObjectsBuildAsTheyStart) {
    // The wait must end after the start hooks, not just after the load. `tap` has no frame to
    // spare for the button to appear: a missing target would stop the script with a status other
    // than 0.
    ASSERT_EQ(run("load Assembled\nwait-scene Assembled 1\nfind built_in_start\ntap built_in_start"), 0)
        << err.str();
    EXPECT_FALSE(lines().at(0).contains("missing")) << out.str();
}

TEST_F(DriverTest, ALeadingByteOrderMarkIsSkippedAndNowhereElse) {
    EXPECT_EQ(run("\xEF\xBB\xBFscreen\nscreen"), 0) << err.str();
    EXPECT_EQ(lines().size(), 2u);
    // On the second line the mark becomes part of the word, which is then no known command.
    EXPECT_EQ(run("screen\n\xEF\xBB\xBFscreen"), HeadlessDriver::kScriptFailed);
    EXPECT_NE(err.str().find("script line 2: unknown command"), std::string::npos) << err.str();
}

TEST_F(DriverTest, EveryKeyNameSdlKnowsIsTakenAsAWindowNamesItAndAnyOtherStopsTheScript) {
    const struct {
        const char* word;
        const char* heard;  // the name the game hears
    } known[] = {{"Return", "Return"},    {"Tab", "Tab"},       {"F1", "F1"},       {"F11", "F11"},
                 {"F12", "F12"},          {"1", "1"},           {"Z", "Z"},         {"z", "Z"},
                 {"Left", "Left"},        {"escape", "Escape"}, {"Space", "Space"}, {"P", "P"},
                 {"Keypad 1", "Keypad 1"}};
    for (const auto& k : known) {
        // The quotes keep names with a space, such as "Keypad 1", in one word. Small letters are
        // taken too, but the game hears the standard spelling: z arrives as "Z".
        ASSERT_EQ(run(std::string("key down \"") + k.word + "\"\nstep 1"), 0) << k.word << ": " << err.str();
        EXPECT_TRUE(world.engine.input().key_held(k.heard)) << k.word;
        ASSERT_EQ(run(std::string("key up \"") + k.word + "\"\nstep 1"), 0) << k.word;
        EXPECT_FALSE(world.engine.input().key_held(k.heard)) << k.word;
    }
    // "Zz" and "Left Arrow" begin with valid names, so a match on the beginning alone would
    // wrongly take them.
    for (const char* word : {"Banana", "F99", "Zz", "Left Arrow"}) {
        EXPECT_EQ(run(std::string("screen\nkey down \"") + word + "\"\nscreen"),
                  HeadlessDriver::kScriptFailed)
            << word;
        EXPECT_EQ(lines().size(), 1u) << word;
        EXPECT_NE(err.str().find(std::string("script line 2: unknown key name \"") + word + "\""),
                  std::string::npos)
            << err.str();
    }
}

TEST_F(DriverTest, AWaitWhoseTimeRunsOutStopsTheScriptWithStatusThree) {
    // The button reads "Fire!", so waiting for "Fire" runs out: the whole text has to match.
    // "Hidden" is in the scene but not shown.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"wait-scene Other 0.5", "waited 0.5 s for the scene \"Other\""},
        {"wait-text Hidden 0.5", "waited 0.5 s for a shown object reading \"Hidden\""},  // not shown
        {"wait-text Fire 0.5", "waited 0.5 s for a shown object reading \"Fire\""},      // not exactly
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("screen"), 0);
        long before = only_line()["frame"];
        // This status differs from `kScriptFailed`, so a caller can tell a wait that ran out from
        // a bad line.
        EXPECT_EQ(run(std::string("screen\n") + c.line + "\nscreen"), HeadlessDriver::kWaitTimedOut)
            << c.line;
        ASSERT_EQ(lines().size(), 1u) << "output before the wait stays, nothing after";
        EXPECT_EQ(err.str(), std::string("kabloom: script line 2: ") + c.reason + "\n");
        ASSERT_EQ(run("screen"), 0);
        EXPECT_EQ(only_line()["frame"].get<long>() - before, 30) << "half a second of frames ran";
    }
}

TEST_F(DriverTest, EveryCommandOfTheTableNamesItsUsageWhenItsWordsDoNotFit) {
    std::set<std::string_view> names;
    for (const ScriptCommand& c : HeadlessDriver::commands()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(c.name).second) << "listed twice";
        EXPECT_EQ(c.usage.substr(0, c.name.size()), c.name);
        // Too few words where the command needs some, else one word too many.
        std::string line(c.name);
        // The word counts include the command itself. With a minimum above 1 the bare name is too
        // short; otherwise `max_words` extra words make one too many, so a command with a maximum
        // of 1 is tried as "name x".
        if (c.min_words <= 1) {
            for (std::size_t i = 1; i <= c.max_words; ++i)
                line += " x";
        }
        EXPECT_EQ(run(line), HeadlessDriver::kScriptFailed);
        EXPECT_EQ(err.str(), "kabloom: script line 1: usage: " + std::string(c.usage) + "\n");
        // The general help must hold the same usage text, on a line of its own indented by two
        // spaces.
        EXPECT_NE(HeadlessDriver::usage().find("  " + std::string(c.usage) + "\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace kb::headless
