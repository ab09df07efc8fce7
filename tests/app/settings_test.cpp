/*
 * Checks how parse_settings turns a list of arguments and the process environment into
 * AppSettings, or into an exit code when it refuses them or prints the help. Tests that need a
 * variable change it through the fixture's set_env, which records the old value before it writes,
 * and TearDown undoes the records afterwards. The environment belongs to the whole process, so a
 * variable changed in any other way would still be there when the next test parses. The checks on
 * defaults rely on the run starting without KABLOOM_ variables of its own.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/data_folders.h"

namespace kb::app {
namespace {

/// Puts back every environment variable a test changes, so tests do not leak into each other.
class SettingsTest : public ::testing::Test {
  protected:
    // Undoes the records from newest to oldest, so a variable changed twice in one test ends at
    // the value it had before the first change. If HOME goes from /a to /b to /c, the records hold
    // /a and then /b; undoing /b first and /a last leaves /a, while the forward order would leave
    // /b.
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            // An empty optional means the variable did not exist, which is not the same as
            // existing with an empty text, so it is removed.
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    // Passing std::nullopt removes the variable. The old state is recorded on each call, also when
    // the variable was absent, because TearDown knows nothing but these records.
    void set_env(const std::string& name, const std::optional<std::string>& value) {
        const char* old = ::getenv(name.c_str());
        // getenv points into the environment itself, and the setenv or unsetenv below may
        // overwrite that text, so it is copied into a std::string first.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

  private:
    // Name and former value of each change, in the order they were made. A name may appear more
    // than once, and TearDown depends on the order being kept.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsTest, DefaultsServeTheBundledDataByFileAddress) {
    ParsedSettings parsed = parse_settings(std::vector<std::string>{});
    // An unset exit_code means the program may go on to start. ASSERT ends the test here
    // otherwise, so the settings are not judged after a refusal.
    ASSERT_FALSE(parsed.exit_code);
    const AppSettings& s = parsed.settings;
    EXPECT_EQ(s.bundled_data_dir, bundled_data_folder());
    // Two files are looked up on disk, one at the top and one in a subfolder, so a wrong or
    // half-filled folder fails here even when the comparison above holds.
    EXPECT_TRUE(std::filesystem::exists(s.bundled_data_dir + "/kabloom-mode-and-1-6-5.txt"));
    EXPECT_TRUE(std::filesystem::exists(s.bundled_data_dir + "/A_armorix/0_level.txt"));
    EXPECT_EQ(s.services.level_server, "file://" + s.bundled_data_dir + "/");
    EXPECT_EQ(s.services.switch_server, s.services.level_server);
    EXPECT_EQ(s.services.battle_server, "http://127.0.0.1:8765/bomber_file/");
    // Both folder settings start as the same folder, and --data-dir moves them together, as the
    // command line test below shows.
    EXPECT_EQ(s.data_dir, s.private_dir);
    EXPECT_FALSE(s.headless);
    EXPECT_FALSE(s.realtime);
    // The seed's number alone cannot tell whether the user chose it, so a separate flag does.
    EXPECT_FALSE(s.seed_given);
    EXPECT_EQ(s.ads.fill_rate, 1.0f);
}

// Ties together two defaults kept in different places, the token in the settings and the start of
// the bundled switch file. Changing one without the other fails here.
TEST_F(SettingsTest, TheBundledSwitchFileHoldsTheDefaultToken) {
    AppSettings s = parse_settings(std::vector<std::string>{}).settings;
    std::ifstream in(s.bundled_data_dir + "/kabloom-mode-and-1-6-5.txt");
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four characters are compared because that is the token length the parser accepts. If the
    // file could not be opened the text is empty, and substr is still valid because position 0
    // equals the length.
    EXPECT_EQ(text.substr(0, 4), s.services.switch_token);
}

// Passes flags and options with values in one call, so an option that takes too many or too few
// words disturbs the ones after it. If --fullscreen took a value it would swallow --seed, and 99
// would be left as a stray word.
TEST_F(SettingsTest, EveryOptionIsReadFromTheCommandLine) {
    ParsedSettings parsed = parse_settings(std::vector<std::string>{"--level-server",
                                                                    "http://127.0.0.1:9/levels",
                                                                    "--switch-server",
                                                                    "http://127.0.0.1:9/switch/",
                                                                    "--battle-server",
                                                                    "http://127.0.0.1:9/bomber_file",
                                                                    "--interstitial-unit",
                                                                    "inter-1",
                                                                    "--rewarded-unit",
                                                                    "reward-1",
                                                                    "--switch-token",
                                                                    "abcd",
                                                                    "--data-dir",
                                                                    "/tmp/kb-private",
                                                                    "--size",
                                                                    "1280x720",
                                                                    "--fullscreen",
                                                                    "--seed",
                                                                    "99",
                                                                    "--headless",
                                                                    "--script",
                                                                    "run.txt",
                                                                    "--dt",
                                                                    "0.02",
                                                                    "--realtime",
                                                                    "--ad-load-delay",
                                                                    "0.5",
                                                                    "--ad-fill",
                                                                    "0.25",
                                                                    "--ad-seconds",
                                                                    "3",
                                                                    "--connect-timeout-ms",
                                                                    "100",
                                                                    "--timeout-ms",
                                                                    "200",
                                                                    "--max-response-bytes",
                                                                    "300",
                                                                    "--egg-symbols"});
    ASSERT_FALSE(parsed.exit_code);
    const AppSettings& s = parsed.settings;
    EXPECT_EQ(s.services.level_server, "http://127.0.0.1:9/levels/") << "a missing final / is added";
    // This address came with its final slash and must not get a second one; the level and battle
    // addresses came without.
    EXPECT_EQ(s.services.switch_server, "http://127.0.0.1:9/switch/");
    EXPECT_EQ(s.services.battle_server, "http://127.0.0.1:9/bomber_file/");
    EXPECT_EQ(s.services.interstitial_unit, "inter-1");
    EXPECT_EQ(s.services.rewarded_unit, "reward-1");
    EXPECT_EQ(s.services.switch_token, "abcd");
    EXPECT_EQ(s.private_dir, "/tmp/kb-private");
    EXPECT_EQ(s.data_dir, "/tmp/kb-private");
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.seed, 99u);
    EXPECT_TRUE(s.seed_given);
    EXPECT_TRUE(s.headless);
    EXPECT_EQ(s.script, "run.txt");
    // 0.02 has no exact binary form, so the parsed value may differ from the literal in its last
    // bits; EXPECT_FLOAT_EQ allows for that.
    EXPECT_FLOAT_EQ(s.dt, 0.02f);
    EXPECT_TRUE(s.realtime);
    EXPECT_FLOAT_EQ(s.ads.load_delay_seconds, 0.5f);
    EXPECT_FLOAT_EQ(s.ads.fill_rate, 0.25f);
    EXPECT_FLOAT_EQ(s.ads.advert_seconds, 3.0f);
    // The three limits get different numbers, 100, 200 and 300, so two swapped fields would show.
    EXPECT_EQ(s.http.connect_timeout_ms, 100);
    EXPECT_EQ(s.http.total_timeout_ms, 200);
    EXPECT_EQ(s.http.max_response_bytes, 300u);
    EXPECT_TRUE(s.egg_symbols);

    // The services receive their part of the settings through bundle_config(). The advert seed
    // comes from --seed, so 99 turns up here although no advert option carried it.
    ServiceBundleConfig config = s.bundle_config();
    EXPECT_EQ(config.private_dir, "/tmp/kb-private");
    EXPECT_EQ(config.services.switch_token, "abcd");
    EXPECT_EQ(config.ad_seed, 99u);
}

// The variables are set before the parse because that call reads them. The token alone is given in
// both places, which makes it the one value for which the two sources compete.
TEST_F(SettingsTest, EnvironmentVariablesStandInForMissingOptions) {
    set_env("KABLOOM_LEVEL_SERVER", "http://127.0.0.1:1/env/");
    set_env("KABLOOM_SWITCH_TOKEN", "wxyz");
    set_env("KABLOOM_DATA_DIR", "/tmp/kb-env");
    set_env("KABLOOM_SIZE", "800x600");
    // A flag on the command line has no value, but a variable needs one, so 1 stands for the flag
    // being present.
    set_env("KABLOOM_HEADLESS", "1");
    set_env("KABLOOM_REALTIME", "1");
    set_env("KABLOOM_SEED", "5");
    // The fill rate takes a word as well as a number: never becomes 0.0, while a word such as
    // sometimes is refused.
    set_env("KABLOOM_AD_FILL", "never");
    set_env("KABLOOM_REWARDED_UNIT", "env-reward");
    ParsedSettings parsed = parse_settings(std::vector<std::string>{"--switch-token", "cmdl"});
    ASSERT_FALSE(parsed.exit_code);
    const AppSettings& s = parsed.settings;
    EXPECT_EQ(s.services.level_server, "http://127.0.0.1:1/env/");
    EXPECT_EQ(s.services.switch_token, "cmdl") << "the command line wins over the environment";
    EXPECT_EQ(s.private_dir, "/tmp/kb-env");
    EXPECT_EQ(s.width, 800);
    EXPECT_TRUE(s.headless);
    EXPECT_TRUE(s.realtime);
    EXPECT_EQ(s.seed, 5u);
    EXPECT_EQ(s.ads.fill_rate, 0.0f);
    EXPECT_EQ(s.services.rewarded_unit, "env-reward");
}

// XDG_DATA_HOME decides when it is set, otherwise .local/share under HOME does; either way the
// program's own folder is added last.
TEST_F(SettingsTest, ThePrivateFolderFollowsTheUsersDataFolder) {
    set_env("XDG_DATA_HOME", "/tmp/kb-xdg");
    EXPECT_EQ(parse_settings(std::vector<std::string>{}).settings.private_dir, "/tmp/kb-xdg/kabloom");
    // While this variable is set HOME has no say, so it must be removed before the second half.
    // This is its second record in one test, the case for which TearDown goes backwards.
    set_env("XDG_DATA_HOME", std::nullopt);
    set_env("HOME", "/tmp/kb-home");
    EXPECT_EQ(parse_settings(std::vector<std::string>{}).settings.private_dir,
              "/tmp/kb-home/.local/share/kabloom");
}

TEST_F(SettingsTest, BadValuesAreRefusedWithAnExitCode) {
    // The rows sit just outside a rule: tokens of three and five letters around the accepted four,
    // and one in capitals; sizes with no numbers, a zero width or no height; a fill rate above 1;
    // a zero step and a zero timeout.
    const std::vector<std::vector<std::string>> bad = {
        {"--switch-token", "ABCD"},
        {"--switch-token", "abc"},
        {"--switch-token", "abcde"},
        {"--size", "wide"},
        {"--size", "0x100"},
        {"--size", "100x"},
        {"--ad-fill", "sometimes"},
        {"--ad-fill", "1.5"},
        {"--dt", "0"},
        {"--seed", "x"},
        {"--no-such-option"},
        {"--timeout-ms", "0"},
    };
    for (const auto& args : bad) {
        ParsedSettings parsed = parse_settings(args);
        // The unknown option's row has a single word, so args[1] may be read only after the size
        // check. ASSERT is needed because the next line dereferences the optional.
        ASSERT_TRUE(parsed.exit_code) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        // Zero is what --help ends with, so a refusal has to differ from it; which other number it
        // is stays open.
        EXPECT_NE(*parsed.exit_code, 0);
    }
}

TEST_F(SettingsTest, FrameStatisticsGoToTheFileGivenOnTheCommandLineOrInTheEnvironment) {
    EXPECT_EQ(parse_settings(std::vector<std::string>{}).settings.frame_stats, "");
    EXPECT_EQ(parse_settings(std::vector<std::string>{"--frame-stats", "frames.json"}).settings.frame_stats,
              "frames.json");
    // Set only now, because the two parses above must run without it.
    set_env("KABLOOM_FRAME_STATS", "env.json");
    EXPECT_EQ(parse_settings(std::vector<std::string>{}).settings.frame_stats, "env.json");
}

TEST_F(SettingsTest, AReplayIsRecordedOrPlayedNotBoth) {
    ParsedSettings record = parse_settings(std::vector<std::string>{"--record", "run.replay"});
    ASSERT_FALSE(record.exit_code);
    EXPECT_EQ(record.settings.record, "run.replay");
    ParsedSettings replay = parse_settings(std::vector<std::string>{"--headless", "--replay", "run.replay"});
    ASSERT_FALSE(replay.exit_code);
    EXPECT_EQ(replay.settings.replay, "run.replay");
    EXPECT_TRUE(replay.settings.headless);
    // Holds back what the refused calls print; the text is dropped and not compared. Google Test
    // allows one capture of stderr at a time, so this one must be ended before another begins.
    testing::internal::CaptureStderr();
    // Each option is paired with --replay on its own, so each pair has to be refused by itself.
    for (const char* other : {"--record", "--script"}) {
        ParsedSettings both = parse_settings(std::vector<std::string>{"--replay", "a", other, "b"});
        ASSERT_TRUE(both.exit_code) << other;
        EXPECT_NE(*both.exit_code, 0) << other;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(SettingsTest, HelpListsEveryOptionAndItsVariable) {
    testing::internal::CaptureStdout();
    ParsedSettings parsed = parse_settings(std::vector<std::string>{"--help"});
    // The capture ends before the first assertion, so an ASSERT that leaves the test early does
    // not leave stdout redirected.
    std::string help = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(parsed.exit_code);
    // Help sets an exit code like a refusal does, so the caller stops, but the code is 0 because
    // nothing went wrong.
    EXPECT_EQ(*parsed.exit_code, 0);
    // The names are looked for anywhere in the text, which leaves order and wording free. The list
    // is kept by hand, so a new option is checked only once it is added here.
    for (const char* name : {"--level-server",
                             "--switch-server",
                             "--battle-server",
                             "--interstitial-unit",
                             "--rewarded-unit",
                             "--switch-token",
                             "--data-dir",
                             "--size",
                             "--fullscreen",
                             "--seed",
                             "--headless",
                             "--script",
                             "--dt",
                             "--realtime",
                             "--ad-load-delay",
                             "--ad-fill",
                             "--ad-seconds",
                             "--egg-symbols",
                             "--record",
                             "--replay",
                             "KABLOOM_LEVEL_SERVER",
                             "KABLOOM_SWITCH_TOKEN"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

TEST_F(SettingsTest, HelpListsEveryHeadlessCommandWithItsUsage) {
    testing::internal::CaptureStdout();
    ParsedSettings parsed = parse_settings(std::vector<std::string>{"--help"});
    std::string help = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(parsed.exit_code);
    // The leading spaces and the line break are part of the search, so the usage must be indented
    // and must end its line: a line that goes on after NAME would not match the first entry.
    for (const char* usage : {"  load NAME\n", "  press NAME [F]\n", "  pointer down|up|move X Y [F]\n",
                              "  pref set int|real|text KEY VALUE, or pref get KEY\n", "  state [CLASS]\n",
                              "  screenshot FILE\n", "  ads fill on|off, ads finish or ads close\n"})
        EXPECT_NE(help.find(usage), std::string::npos) << usage;
}

}  // namespace
}  // namespace kb::app
