/*
 * Builds the program's settings from the command line and the KABLOOM_ environment variables. Both
 * `parse_settings` overloads end in `parse`, which works in a fixed order: it stores the defaults,
 * registers the options over those same fields, lets CLI11 overwrite them, then derives the values
 * that depend on what was given. Help, the version and bad options leave early with an exit code,
 * before anything is derived. `bundle_config` later picks out the part of the settings that the
 * services are built from.
 */
#include "app/settings.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <random>

#include "platform/headless/headless_driver.h"
#include "platform/services/data_folders.h"
#include "platform/services/file_storage.h"

namespace kb::app {

namespace {

std::string with_trailing_slash(std::string url) {
    if (url.empty() || url.back() != '/')
        url += '/';
    return url;
}

/// "always", "never" or a rate from 0 to 1.
std::optional<float> parse_fill(const std::string& text) {
    if (text == "always")
        return 1.0f;
    if (text == "never")
        return 0.0f;
    // Starts outside the accepted range, since `from_chars` leaves the value alone when it fails.
    float rate = -1.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // The end must be the end of the text, so "0.5x" is refused. The range is tested in its
    // negated form because `from_chars` also reads "nan", for which both comparisons are false.
    if (error != std::errc{} || end != text.data() + text.size() || !(rate >= 0.0f && rate <= 1.0f)) {
        return std::nullopt;
    }
    return rate;
}

// Reads "960x540" or "960X540". The outputs are written only on success, so a refused text leaves
// the caller's values as they were.
bool parse_size(const std::string& text, int& width, int& height) {
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    // The first number must run right up to the separator, so "960 x540" fails here. "x540" passes
    // this test with nothing read, but its width of 0 fails the range test below.
    if (end != text.c_str() + x)
        return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    // Text after the height ("960x540x2") leaves `end` short of the terminator. A missing height
    // reads as 0, and a number too large for `long` saturates, so the limits 1 to 16384 refuse
    // both, and the casts to `int` below cannot overflow.
    if (*end != '\0' || w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Does the work of both overloads. A caller must look at `exit_code` before using the settings,
// which are complete only when it is empty.
ParsedSettings parse(int argc, const char* const* argv) {
    ParsedSettings parsed;
    AppSettings& s = parsed.settings;
    // These defaults have to be in place before the options are registered, because
    // `capture_default_str` copies the value of that moment into the help text. Levels and
    // switches both come from the bundled folder, through a file address, unless a server is
    // named.
    s.bundled_data_dir = bundled_data_folder();
    s.services.level_server = FileStorage::file_url(s.bundled_data_dir) + "/";
    s.services.switch_server = s.services.level_server;
    // The battle exchange of a companion server on this machine, at the server's default port.
    s.services.battle_server = "http://127.0.0.1:8765/bomber_file/";
    s.private_dir = user_data_folder();
    std::string size;  // empty: 1280x720 for the window, 960x540 for the headless driver
    std::string fill = "always";
    // Optional, so that a given seed, whatever its value, can be told from no seed at all.
    std::optional<std::uint64_t> seed;

    CLI::App app{"Kabloom: a collection of arcade games (tank battle, bomber, egg shooter)"};
    app.get_formatter()->column_width(34);
    app.set_version_flag("--version", "kabloom " KABLOOM_VERSION);
    // Registers an option with its environment fallback and shows its default in the help. CLI11
    // keeps a reference to `value` and writes it during `app.parse`, so each variable passed here
    // must live until then. The returned option lets the caller chain a group and checks.
    auto option = [&](const char* name, auto& value, const char* help, const char* env) {
        return app.add_option(name, value, help)->envname(env)->capture_default_str();
    };
    const char* group = "Servers and adverts";
    option("--level-server", s.services.level_server, "base address of the level server (ends in \"/\")",
           "KABLOOM_LEVEL_SERVER")
        ->group(group);
    option("--switch-server", s.services.switch_server,
           "base address of the remote switch server (ends in \"/\")", "KABLOOM_SWITCH_SERVER")
        ->group(group);
    option("--battle-server", s.services.battle_server, "base address of the battle server (ends in \"/\")",
           "KABLOOM_BATTLE_SERVER")
        ->group(group);
    option("--interstitial-unit", s.services.interstitial_unit, "interstitial advert unit id",
           "KABLOOM_INTERSTITIAL_UNIT")
        ->group(group);
    option("--rewarded-unit", s.services.rewarded_unit, "rewarded advert unit id", "KABLOOM_REWARDED_UNIT")
        ->group(group);
    option("--switch-token", s.services.switch_token,
           "remote switch token: four lower-case letters, the same as the switch server's file",
           "KABLOOM_SWITCH_TOKEN")
        ->group(group)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // Only values that were given pass through this check; the default is not tested.
                bool ok = v.size() == 4;
                for (char c : v)
                    ok = ok && c >= 'a' && c <= 'z';
                return ok ? "" : "the switch token is four lower-case letters";
            },
            "WORD"));
    option("--ad-load-delay", s.ads.load_delay_seconds, "seconds from an advert request to its answer",
           "KABLOOM_AD_LOAD_DELAY")
        ->group(group)
        ->check(CLI::Range(0.0f, 3600.0f));
    option("--ad-fill", fill, "whether advert requests fill: always, never, or a rate from 0 to 1",
           "KABLOOM_AD_FILL")
        ->group(group)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // Uses the same reader as the conversion after parsing, so a text accepted here is
                // sure to convert there.
                return parse_fill(v) ? "" : "expected always, never or a number from 0 to 1";
            },
            "FILL"));
    option("--ad-seconds", s.ads.advert_seconds, "length of an advert's countdown in seconds",
           "KABLOOM_AD_SECONDS")
        ->group(group)
        ->check(CLI::Range(0.0f, 3600.0f));
    option("--connect-timeout-ms", s.http.connect_timeout_ms, "HTTP connect time-out in milliseconds",
           "KABLOOM_CONNECT_TIMEOUT_MS")
        ->group(group)
        ->check(CLI::Range(1L, 600000L));
    option("--timeout-ms", s.http.total_timeout_ms, "HTTP total time-out of a request in milliseconds",
           "KABLOOM_TIMEOUT_MS")
        ->group(group)
        ->check(CLI::Range(1L, 3600000L));
    option("--ca-file", s.http.ca_file,
           "PEM file of the certificates to trust in place of the system's (checks stay on)",
           "KABLOOM_CA_FILE")
        ->group(group);
    // The accepted range is 1 byte to 1 << 30, which is 1073741824 bytes.
    option("--max-response-bytes", s.http.max_response_bytes, "largest HTTP response accepted, in bytes",
           "KABLOOM_MAX_RESPONSE_BYTES")
        ->group(group)
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30));

    group = "Program";
    option("--data-dir", s.private_dir,
           "private data folder (preferences, cached files); the data folder defaults to it",
           "KABLOOM_DATA_DIR")
        ->group(group);
    // Registered without the helper: the default depends on `--headless`, so there is no single
    // value to capture, and the help text names both.
    app.add_option("--size", size, "window size in pixels, WIDTHxHEIGHT (default 1280x720; headless 960x540)")
        ->envname("KABLOOM_SIZE")
        ->group(group)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // The numbers are thrown away; the size is read again after parsing, once it is
                // known whether one was given.
                int w, h;
                return parse_size(v, w, h) ? "" : "expected WIDTHxHEIGHT, such as 960x540";
            },
            "WxH"));
    app.add_flag("--fullscreen", s.fullscreen, "full screen")->envname("KABLOOM_FULLSCREEN")->group(group);
    app.add_option("--seed", seed, "random seed (default: drawn at start-up)")
        ->envname("KABLOOM_SEED")
        ->group(group);
    app.add_flag(
           "--egg-symbols", s.egg_symbols,
           "draw a symbol on each egg colour (colour-blind help; stored, as the settings board's toggle)")
        ->envname("KABLOOM_EGG_SYMBOLS")
        ->group(group);
    option("--frame-stats", s.frame_stats,
           "window: write the frame work's median, p95, p99 and largest (ms, JSON) to this file at exit",
           "KABLOOM_FRAME_STATS")
        ->group(group);

    app.add_flag("--verbose", s.verbose,
                 "also print the diagnostic log on standard error (it always goes to kabloom.log in the data "
                 "folder)")
        ->envname("KABLOOM_VERBOSE")
        ->group(group);

    group = "Headless driver";
    app.add_flag("--headless", s.headless, "run without a window, driven by a script of commands")
        ->envname("KABLOOM_HEADLESS")
        ->group(group);
    option("--script", s.script, "headless command file (default: standard input)", "KABLOOM_SCRIPT")
        ->group(group);
    option("--dt", s.dt, "headless frame time in seconds", "KABLOOM_DT")
        ->group(group)
        ->check(CLI::Range(1e-4f, 1.0f));
    app.add_flag("--realtime", s.realtime,
                 "headless: each frame takes its frame time of wall time (for devices that talk to a server)")
        ->envname("KABLOOM_REALTIME")
        ->group(group);
    group = "Replays";
    option("--record", s.record, "record the run into a replay file (window and headless)", "KABLOOM_RECORD")
        ->group(group);
    // Stays below `--record` and `--script`: `excludes` looks an option up by name and throws when
    // it is not registered yet.
    option("--replay", s.replay,
           "play a replay file: in a window at its recorded pace, with --headless as fast as it can",
           "KABLOOM_REPLAY")
        ->group(group)
        ->excludes("--record")
        ->excludes("--script");
    app.footer("Headless script commands, one a line (see the README, \"Headless script\"):\n" +
               headless::HeadlessDriver::usage());

    // CLI11 reports `--help` and `--version` by exception too. `exit` prints the matching text and
    // returns 0 for those two, another code for a real error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        parsed.exit_code = app.exit(e);
        return parsed;
    }

    // Done after parsing so that addresses from the command line and the environment are treated
    // alike. The bundled default already ends in a slash and stays as it is.
    s.services.level_server = with_trailing_slash(s.services.level_server);
    s.services.switch_server = with_trailing_slash(s.services.switch_server);
    s.services.battle_server = with_trailing_slash(s.services.battle_server);
    // Dereferenced without a test: `fill` is either the initial "always" or a text the option's
    // check accepted.
    s.ads.fill_rate = *parse_fill(fill);
    s.size_given = !size.empty();
    if (size.empty()) {
        s.width = s.headless ? 960 : 1280;
        s.height = s.headless ? 540 : 720;
    } else {
        // The result needs no test, since a size that is not empty has passed the same function as
        // the option's check.
        parse_size(size, s.width, s.height);
    }
    // Copied after parsing, so that it follows a folder given with `--data-dir`.
    s.data_dir = s.private_dir;
    s.seed_given = seed.has_value();
    // A drawn seed has the 32 bits `random_device` returns, while a given one may use all 64.
    s.seed = seed ? *seed : std::random_device{}();
    return parsed;
}

}  // namespace

// The adverts get the run's own seed, the one `RuntimeConfig::from` also hands to the engine, so a
// single `--seed` sets both.
ServiceBundleConfig AppSettings::bundle_config() const {
    ServiceBundleConfig config;
    config.private_dir = private_dir;
    config.data_dir = data_dir;
    config.services = services;
    config.http = http;
    config.ads = ads;
    config.ad_seed = seed;
    return config;
}

ParsedSettings parse_settings(int argc, const char* const* argv) {
    return parse(argc, argv);
}

// Puts a program name in front, because CLI11 takes the first entry for the name and not for an
// option. The pointers borrow the strings in `args`, which outlive the call to `parse`.
ParsedSettings parse_settings(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"kabloom"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    return parse(static_cast<int>(argv.size()), argv.data());
}

}  // namespace kb::app
