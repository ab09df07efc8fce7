#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb::app {

/// A replay file: text lines, one item a line, readable and diffable.
///
///     kabloom-replay 1
///     version 0.1.0
///     seed 42
///     screen 960 540 160           the screen laid out at the start: width, height, dots per inch
///     surface 960 540              the picture it is drawn on
///     setting ad-fill 1            each setting that changes play, by its option name
///     pref int level 3             each stored preference when the recording began
///     frames
///     frame 1 0.016666668          one tick of the program's loop and its real frame time
///     down 0 480 270               what reached the game before that tick (the events below)
///     end
///     screen {...}                 the `screen` line and the state digest the recorded run ended with
///     digest {...}
///
/// Events of a frame: `down|up|move ID X Y` (a pointer, screen pixels), `key down|up NAME`, `wheel DY`,
/// `focus lost|gained`, `ads close|finish|click`, `ads fill on|off`, `load NAME`, `pref set int|real|text KEY
/// VALUE`, `surface W H` and `screen W H DPI` (the screen asked for, taken before the tick: the scene on
/// display is laid out again for it where it can be), `layout W H DPI` (the screen the scene built during
/// the tick was laid out for). Words with blanks are quoted as in a headless script.
struct ReplayFile {
    static constexpr const char* kMagic = "kabloom-replay";
    static constexpr int kFormat = 1;

    struct Setting {
        std::string name;
        std::string value;
    };
    struct Pref {
        std::string type;  ///< "int", "real" or "text"
        std::string key;
        std::string value;
    };
    struct Frame {
        float dt = 0.0f;
        std::vector<std::vector<std::string>> events;
    };

    std::string version;
    std::uint64_t seed = 1;
    int screen_width = 960, screen_height = 540;
    float screen_dpi = 160.0f;
    int surface_width = 960, surface_height = 540;
    std::vector<Setting> settings;
    std::vector<Pref> prefs;
    std::vector<Frame> frames;
    std::string final_screen;  ///< the JSON of the recorded run's last `screen` line
    std::string final_digest;  ///< and of its digest line

    /// The value of a setting, or nothing.
    std::optional<std::string> setting(std::string_view name) const;
};

/// Why a replay file cannot be played: a header that is not this program's (`version_mismatch`: another
/// version recorded it), or a damaged line (its number, from 1).
struct ReplayError {
    enum class Kind { unreadable, not_a_replay, version_mismatch, damaged };
    Kind kind = Kind::damaged;
    long line = 0;
    std::string reason;
    /// "replay line N: REASON", or the reason alone for a file-wide fault.
    std::string message() const;
};

/// The program's version, as replay headers carry it.
std::string program_version();

/// A word as a script line writes it: quoted when it holds blanks, quotes, "#" or backslashes, or is empty.
std::string quote_word(std::string_view word);
/// A float in its shortest form that reads back to the same float.
std::string float_word(float value);
/// Joins words into one line, each quoted as needed.
std::string join_words(const std::vector<std::string>& words);

/// Reads a replay file. Either the file or the reason it cannot be played.
struct ReadReplay {
    std::optional<ReplayFile> file;
    std::optional<ReplayError> error;
};
ReadReplay read_replay(std::istream& in);
ReadReplay read_replay_file(const std::string& path);

}  // namespace kb::app
