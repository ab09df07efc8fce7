// A replay file is outside text: reading it ends in a file or in a reason, never a crash, and what it
// accepts holds only numbers that fit where the player puts them. A line "version @" stands for this
// program's version, so the corpus stays readable across versions.
#include <limits>
#include <sstream>
#include <string>

#include "app/replay_file.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    std::string text(kb::fuzz::as_text(data, size));
    if (auto at = text.find("\nversion @\n"); at != std::string::npos)
        text.replace(at, 11, "\nversion " + kb::app::quote_word(kb::app::program_version()) + "\n");
    std::istringstream in(text);
    const kb::app::ReadReplay r = kb::app::read_replay(in);
    require(r.file.has_value() != r.error.has_value(), "a file or a reason, never both");
    if (!r.file)
        return 0;
    require(!r.file->frames.empty(), "an accepted replay has a frame");
    for (const auto& pref : r.file->prefs) {
        if (pref.type != "int")
            continue;
        const long long v = std::stoll(pref.value);
        require(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(),
                "an int preference fits an int");
    }
    return 0;
}
