/*
 * Splits a script line in one left-to-right scan that gathers characters in `word` and pushes it
 * at a blank or after the loop.
 */
#include "platform/headless/script_line.h"

namespace kb::headless {

std::vector<std::string> split_script_line(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            // Set by the quote itself, so `""` gives an empty word.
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
                    // Other escapes keep their backslash: a quoted `\t` stays two characters.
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
            // Scanning resumes after the closing quote with the word still open, so `a"b c"d` is
            // the one word `ab cd`.
            i = j;
        } else if (c == '#') {
            // Ends the line even inside a word: `ab#c` gives `ab`.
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

}  // namespace kb::headless
