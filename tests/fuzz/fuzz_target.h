// What every fuzz target shares. A target defines `LLVMFuzzerTestOneInput`; built with libFuzzer it is
// fuzzed, built with `replay_main.cpp` it replays its checked-in corpus and crash reproducers as a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kb::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A property every input must keep; a broken one aborts, which the fuzzer records as a crash.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace kb::fuzz
