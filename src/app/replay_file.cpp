/*
 * Reads a recorded run and checks each line before playback sees it, and writes words in the
 * quoted form that the reader's splitter takes apart again. `read_replay` moves strictly forward
 * through the magic line, header, frames and trailer, and stops at the first bad line. The small
 * checkers throw the reason, and the reader catches it and adds the line number, so they need not
 * know where they are. The caller gets either a complete file or an error, not a partly filled
 * file.
 */
#include "app/replay_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/headless/script_line.h"

#ifndef KABLOOM_VERSION
// Recordings are accepted only from an equal version text, so builds that both fall back to this
// value accept each other's files.
#define KABLOOM_VERSION "unknown"
#endif

namespace kb::app {

namespace {

using Words = std::vector<std::string>;

// Thrown by the checks of a single line and caught in `read_replay`, which knows the line number.
struct Damaged {
    std::string reason;
};

// The number must take up the whole text: "12x", " 5", "+5", an empty text and a value too large
// for `long long` all give nothing, while "-5" is accepted.
std::optional<long long> whole(std::string_view text) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<float> real(std::string_view text) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // `from_chars` also reads "inf" and "nan", so finiteness needs its own test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

/// Nesting of the recorded `screen` and `digest` lines at most: they nest a few levels, and a bound keeps
/// a hostile trailer's brackets from exhausting the stack of the code that walks the parsed JSON.
constexpr int kMaxTrailerDepth = 32;

/// True when the brackets of the JSON `text` (outside its strings) nest no deeper than `limit`.
bool nests_within(std::string_view text, int limit) {
    // Counts open brackets without parsing: {"a":[1]} reaches 2, and the bracket in {"a":"["} is
    // not counted because it is inside a string.
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return false;
        } else if (c == '}' || c == ']') {
            // Stray closing brackets can take this below 0 and let more opening ones through, but
            // such text is not JSON and the caller's `accept` refuses it.
            --depth;
        }
    }
    return true;
}

/// A stored int preference: a whole number that fits the int the store hands back.
bool int_pref_word(std::string_view text) {
    // Parsed in the wider type first, so 2147483648 is seen as out of range and not wrapped.
    auto v = whole(text);
    return v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max();
}

int size_word(const std::string& text, const char* what) {
    auto v = whole(text);
    if (!v || *v < 1 || *v > 16384)
        throw Damaged{std::string(what) + " must be a whole number from 1 to 16384, not \"" + text + "\""};
    // The range test above makes this narrowing lossless.
    return static_cast<int>(*v);
}

float real_word(const std::string& text, const char* what) {
    auto v = real(text);
    if (!v)
        throw Damaged{std::string(what) + " must be a number, not \"" + text + "\""};
    return *v;
}

float dpi_word(const std::string& text) {
    const float dpi = real_word(text, "DPI");
    if (!(dpi > 0.0f && dpi <= 10000.0f))
        throw Damaged{"DPI must be above 0 and at most 10000, not " + text};
    return dpi;
}

// `count` includes the verb itself. Callers check it before they index into `w`, so it also guards
// those accesses.
void expect(const Words& w, std::size_t count, const char* usage) {
    if (w.size() != count)
        throw Damaged{std::string("expected \"") + usage + "\""};
}

/// Checks one event line of a frame, so that playback meets only events it can apply.
void check_event(const Words& w) {
    // There is a first word: the reader skips lines without words before it calls this.
    const std::string& verb = w[0];
    if (verb == "down" || verb == "up" || verb == "move") {
        expect(w, 4, "down|up|move ID X Y");
        auto id = whole(w[1]);
        if (!id || *id < 0 || *id > 255)
            throw Damaged{"the pointer id must be from 0 to 255, not \"" + w[1] + "\""};
        // Only the validity matters here; the parsed value is dropped, and the frame keeps the
        // words as text.
        real_word(w[2], "X");
        real_word(w[3], "Y");
    } else if (verb == "key") {
        expect(w, 3, "key down|up NAME");
        // The word count does not rule out an empty name, which can be written as "".
        if ((w[1] != "down" && w[1] != "up") || w[2].empty())
            throw Damaged{"expected \"key down|up NAME\""};
    } else if (verb == "focus") {
        expect(w, 2, "focus lost|gained");
        if (w[1] != "lost" && w[1] != "gained")
            throw Damaged{"expected \"focus lost|gained\""};
    } else if (verb == "wheel") {
        expect(w, 2, "wheel DY");
        real_word(w[1], "DY");
    } else if (verb == "ads") {
        // The two forms differ in length, so `expect` with its single count does not fit.
        const bool one = w.size() == 2 && (w[1] == "close" || w[1] == "finish" || w[1] == "click");
        const bool fill = w.size() == 3 && w[1] == "fill" && (w[2] == "on" || w[2] == "off");
        if (!one && !fill)
            throw Damaged{"expected \"ads close|finish|click\" or \"ads fill on|off\""};
    } else if (verb == "load") {
        expect(w, 2, "load NAME");
    } else if (verb == "pref") {
        // One word longer than the header's `pref` line, which has no "set".
        expect(w, 5, "pref set int|real|text KEY VALUE");
        if (w[1] != "set" || (w[2] != "int" && w[2] != "real" && w[2] != "text"))
            throw Damaged{"expected \"pref set int|real|text KEY VALUE\""};
        if (w[2] == "int" && !int_pref_word(w[4]))
            throw Damaged{"an int preference must be a whole number of 32 bits, not \"" + w[4] + "\""};
        // A text preference has no check of its own, since any word will do.
        if (w[2] == "real")
            real_word(w[4], "a real preference");
    } else if (verb == "surface") {
        expect(w, 3, "surface W H");
        size_word(w[1], "W");
        size_word(w[2], "H");
    } else if (verb == "screen" || verb == "layout") {
        expect(w, 4, "screen|layout W H DPI");
        size_word(w[1], "W");
        size_word(w[2], "H");
        dpi_word(w[3]);
    } else {
        throw Damaged{"unknown event \"" + verb + "\""};
    }
}

}  // namespace

// The reader keeps repeated settings, and the first one of a name wins. A missing setting gives
// nothing, which differs from one recorded with an empty value.
std::optional<std::string> ReplayFile::setting(std::string_view name) const {
    for (const Setting& s : settings) {
        if (s.name == name)
            return s.value;
    }
    return std::nullopt;
}

std::string ReplayError::message() const {
    if (line > 0)
        return "replay line " + std::to_string(line) + ": " + reason;
    return reason;
}

std::string program_version() {
    return KABLOOM_VERSION;
}

// Quotes only where the splitter would otherwise break or drop the word: home stays home, a b
// becomes "a b", and an empty word becomes "" so that it still counts as a word.
std::string quote_word(std::string_view word) {
    bool plain = !word.empty();
    for (char c : word) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '#' || c == '\\')
            plain = false;
    }
    if (plain)
        return std::string(word);
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A raw line break would cut the record in two, because the reader takes the file line by
        // line.
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    // The closing quote also keeps a carriage return at the word's end away from the line's end,
    // where the reader strips one.
    out += '"';
    return out;
}

// Writes the shortest text that reads back as the same float, whatever the locale: a 1/60 s frame
// gives 0.016666668. Playback can thus use exactly the recorded value.
std::string float_word(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string join_words(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        // Testing the line works even after an empty first word, because that word is written as
        // two quotes.
        if (!line.empty())
            line += ' ';
        line += quote_word(w);
    }
    return line;
}

// Builds the file in a local and hands it over only at the very end, so every early return carries
// an error and no file. `number` counts all lines read, blank ones included, to match what an
// editor shows.
ReadReplay read_replay(std::istream& in) {
    ReadReplay result;
    ReplayFile file;
    enum class Part { magic, header, frames, trailer, done } part = Part::magic;
    std::string line;
    long number = 0;
    // Takes `number` by reference, so the error names the line being read at the time of the call.
    auto fail = [&](ReplayError::Kind kind, std::string reason) {
        result.error = ReplayError{kind, number, std::move(reason)};
        return result;
    };
    bool seen_version = false, seen_seed = false;
    while (std::getline(in, line)) {
        ++number;
        // Accepts files with CRLF line ends; `getline` removes only the line feed.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        try {
            // Handled before the splitter, which would take the quotes and backslashes of the JSON
            // as its own. Blank lines are therefore not skipped here but refused as an unknown
            // key.
            if (part == Part::trailer) {
                // The recorded run's last lines: a key, then JSON to the end of the line.
                const auto space = line.find(' ');
                // Without a space this is the whole line and the JSON is empty, which `accept`
                // refuses below.
                const std::string key = line.substr(0, space);
                const std::string json = space == std::string::npos ? std::string() : line.substr(space + 1);
                if (key != "screen" && key != "digest")
                    throw Damaged{"expected \"screen {...}\" or \"digest {...}\""};
                // The depth is checked before the JSON library gets the text.
                if (!nests_within(json, kMaxTrailerDepth))
                    throw Damaged{"the recorded " + key + " line nests deeper than " +
                                  std::to_string(kMaxTrailerDepth) + " levels"};
                // `parse` would throw a type that the handlers below do not catch, so bad text is
                // turned away first.
                if (!nlohmann::json::accept(json))
                    throw Damaged{"the recorded " + key + " line is not JSON"};
                (key == "screen" ? file.final_screen : file.final_digest) =
                    nlohmann::json::parse(json).dump();
                // The two lines may come in either order. Dumped JSON has at least one character,
                // so an empty string means the line has not been seen; a key repeated before the
                // other arrives replaces its earlier value.
                if (!file.final_screen.empty() && !file.final_digest.empty())
                    part = Part::done;
                continue;
            }
            if (part == Part::done)
                throw Damaged{"text after the recording's last line"};
            Words w = headless::split_script_line(line);
            if (w.empty())
                continue;
            if (part == Part::magic) {
                if (w.size() != 2 || w[0] != ReplayFile::kMagic)
                    return fail(ReplayError::Kind::not_a_replay,
                                "this is not a replay file (it does not begin "
                                "with \"kabloom-replay\")");
                // Compared as text, so "01" does not pass for 1, and both older and newer formats
                // are refused.
                if (w[1] != std::to_string(ReplayFile::kFormat))
                    return fail(ReplayError::Kind::version_mismatch, "the replay is in format " + w[1] +
                                                                         "; this program reads format " +
                                                                         std::to_string(ReplayFile::kFormat));
                part = Part::header;
            } else if (part == Part::header) {
                const std::string& key = w[0];
                if (key == "version") {
                    expect(w, 2, "version TEXT");
                    // Versions must match exactly, and a mismatch ends the reading at once with
                    // its own kind of error, before later lines can be called damaged.
                    if (w[1] != program_version())
                        return fail(ReplayError::Kind::version_mismatch,
                                    "the replay was recorded by version " + w[1] + "; this is version " +
                                        program_version());
                    file.version = w[1];
                    seen_version = true;
                } else if (key == "seed") {
                    expect(w, 2, "seed N");
                    // Read as unsigned and not through `whole`, whose signed type would refuse
                    // seeds above 9223372036854775807. A minus sign is refused.
                    std::uint64_t seed = 0;
                    auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), seed);
                    if (ec != std::errc() || end != w[1].data() + w[1].size())
                        throw Damaged{"the seed must be a whole number, not \"" + w[1] + "\""};
                    file.seed = seed;
                    seen_seed = true;
                } else if (key == "screen") {
                    expect(w, 4, "screen W H DPI");
                    file.screen_width = size_word(w[1], "W");
                    file.screen_height = size_word(w[2], "H");
                    file.screen_dpi = dpi_word(w[3]);
                } else if (key == "surface") {
                    expect(w, 3, "surface W H");
                    file.surface_width = size_word(w[1], "W");
                    file.surface_height = size_word(w[2], "H");
                } else if (key == "setting") {
                    expect(w, 3, "setting NAME VALUE");
                    // Settings and preferences pile up in file order, while a repeated screen,
                    // surface or seed line replaces the one before.
                    file.settings.push_back({w[1], w[2]});
                } else if (key == "pref") {
                    expect(w, 4, "pref int|real|text KEY VALUE");
                    if (w[1] != "int" && w[1] != "real" && w[1] != "text")
                        throw Damaged{"expected \"pref int|real|text KEY VALUE\""};
                    if (w[1] == "int" && !int_pref_word(w[3]))
                        throw Damaged{"an int preference must be a whole number of 32 bits, not \"" + w[3] +
                                      "\""};
                    if (w[1] == "real")
                        real_word(w[3], "a real preference");
                    file.prefs.push_back({w[1], w[2], w[3]});
                } else if (key == "frames") {
                    expect(w, 1, "frames");
                    // Only these two are required; the other header lines may be absent.
                    if (!seen_version || !seen_seed)
                        return fail(ReplayError::Kind::not_a_replay,
                                    "the replay's header lacks its version or seed");
                    part = Part::frames;
                } else {
                    throw Damaged{"unknown header line \"" + key + "\""};
                }
            } else if (part == Part::frames) {
                if (w[0] == "frame") {
                    expect(w, 3, "frame N DT");
                    auto n = whole(w[1]);
                    // Frames count from 1 without gaps: after two frames only "frame 3" is
                    // accepted, so a lost or doubled frame line is noticed where it happens.
                    if (!n || *n != static_cast<long long>(file.frames.size()) + 1)
                        throw Damaged{"expected frame " + std::to_string(file.frames.size() + 1) +
                                      ", not \"" + w[1] + "\""};
                    const float dt = real_word(w[2], "the frame time");
                    if (dt < 0.0f || dt > 1.0f)
                        throw Damaged{"the frame time must be from 0 to 1 second, not " + w[2]};
                    file.frames.push_back({dt, {}});
                } else if (w[0] == "end") {
                    expect(w, 1, "end");
                    part = Part::trailer;
                } else {
                    // Events belong to the frame line above them, and `back()` on an empty list
                    // would be undefined.
                    if (file.frames.empty())
                        throw Damaged{"an event before the first frame"};
                    check_event(w);
                    // Moved only after the check, which still needs the words.
                    file.frames.back().events.push_back(std::move(w));
                }
            }
        } catch (const Damaged& d) {
            return fail(ReplayError::Kind::damaged, d.reason);
        } catch (const headless::ScriptError& e) {
            return fail(ReplayError::Kind::damaged, e.what());
        }
    }
    // Also reached when the input holds nothing but lines without words.
    if (part == Part::magic)
        return fail(ReplayError::Kind::not_a_replay, "this is not a replay file (it is empty)");
    if (part != Part::done) {
        ++number;
        return fail(
            ReplayError::Kind::damaged,
            "the replay ends before its closing lines (\"end\", \"screen\" and \"digest\"): it was cut "
            "short");
    }
    // A header followed directly by the closing lines gets this far, as no earlier step asks for a
    // frame.
    if (file.frames.empty())
        return fail(ReplayError::Kind::damaged, "the replay holds no frame");
    result.file = std::move(file);
    return result;
}

ReadReplay read_replay_file(const std::string& path) {
    // Binary mode passes line ends through unchanged on every platform; the reader strips the
    // carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReadReplay r;
        r.error = ReplayError{ReplayError::Kind::unreadable, 0, "cannot read the replay \"" + path + "\""};
        return r;
    }
    return read_replay(in);
}

}  // namespace kb::app
