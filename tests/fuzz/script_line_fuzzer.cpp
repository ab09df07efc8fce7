// A headless script line is outside text: it splits into words no longer than itself or is refused with
// a script error, and quoting the words gives them back exactly.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "platform/headless/script_line.h"

namespace {

std::string quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    const std::string_view line = kb::fuzz::as_text(data, size);
    std::vector<std::string> words;
    try {
        words = kb::headless::split_script_line(line);
    } catch (const kb::headless::ScriptError&) {
        return 0;
    }
    std::string again;
    for (const std::string& word : words) {
        require(word.size() <= line.size(), "no word is longer than its line");
        again += quoted(word) + " ";
    }
    require(kb::headless::split_script_line(again) == words, "quoted words read back exactly");
    return 0;
}
