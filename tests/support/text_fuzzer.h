// Seeded random and mutated texts for the parser robustness loops: the same seed gives the same inputs,
// so a failure replays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kb::test {

class TextFuzzer {
  public:
    explicit TextFuzzer(std::uint32_t seed) : rng_(seed) {}

    /// A whole number from `lo` to `hi`.
    long long below(long long lo, long long hi) {
        return std::uniform_int_distribution<long long>(lo, hi)(rng_);
    }
    /// True with chance `p`.
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    /// One of `items`.
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(0, static_cast<long long>(items.size()) - 1))];
    }

    /// Up to `max_length` characters, each from `alphabet` (any byte when it is empty).
    std::string random_text(std::string_view alphabet, std::size_t max_length) {
        std::string out;
        const std::size_t n = static_cast<std::size_t>(below(0, static_cast<long long>(max_length)));
        for (std::size_t i = 0; i < n; ++i)
            out += random_char(alphabet);
        return out;
    }

    /// `text` with a few random edits: characters changed, inserted or removed, pieces repeated or cut,
    /// and now and then one of `words` (extreme numbers, keywords) spliced in.
    std::string mutate(std::string text, std::string_view alphabet, const std::vector<std::string>& words) {
        const int edits = static_cast<int>(below(1, 8));
        for (int e = 0; e < edits; ++e) {
            const std::size_t at =
                text.empty() ? 0 : static_cast<std::size_t>(below(0, static_cast<long long>(text.size())));
            switch (below(0, 5)) {
                case 0:
                    if (at < text.size())
                        text[at] = random_char(alphabet);
                    break;
                case 1:
                    text.insert(at, 1, random_char(alphabet));
                    break;
                case 2:
                    if (at < text.size())
                        text.erase(at, static_cast<std::size_t>(below(1, 6)));
                    break;
                case 3:
                    if (!words.empty())
                        text.insert(at, pick(words));
                    break;
                case 4: {
                    // Repeat a piece, so separators and groups come twice or more.
                    const std::size_t len = static_cast<std::size_t>(below(0, 20));
                    text.insert(at, text.substr(at, len));
                    break;
                }
                default:
                    text.resize(at);  // cut short
                    break;
            }
        }
        return text;
    }

  private:
    char random_char(std::string_view alphabet) {
        if (alphabet.empty())
            return static_cast<char>(below(0, 255));
        return alphabet[static_cast<std::size_t>(below(0, static_cast<long long>(alphabet.size()) - 1))];
    }

    std::mt19937 rng_;
};

/// Numbers and words that parsers meet at their edges.
inline const std::vector<std::string>& edge_words() {
    static const std::vector<std::string> words = {
        "2147483647",
        "-2147483648",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "1e38",
        "1e39",
        "-1e39",
        "1e308",
        "1e309",
        "nan",
        "inf",
        "-inf",
        "0x10",
        "+",
        "-",
        "--",
        "_",
        "__",
        "#",
        "+-",
        "stone",
        "grass",
        "snow",
        "river",
        "brick",
        "\n",
        "\r\n",
        " ",
        "\t",
        "\"",
        "\\",
        "\\n",
        "",
        "0",
    };
    return words;
}

}  // namespace kb::test
