// Cost of one preference set and get on a real SQLite file (WAL, synchronous NORMAL).
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/log.h"
#include "platform/services/preferences.h"
#include "support/temp_dir.h"

namespace {

void BM_PrefsSetInt(benchmark::State& state) {
    // Declared before the log and the preferences, so it is destroyed after both.
    kb::test::TempDir dir;
    kb::Log log;
    kb::Preferences prefs(dir.file("prefs.sqlite3"), log);
    int i = 0;
    // The value rises on each pass, so no set repeats the number already stored.
    for (auto _ : state)
        prefs.set_int("level", ++i);
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsSetTextManyKeys(benchmark::State& state) {
    kb::test::TempDir dir;
    kb::Log log;
    kb::Preferences prefs(dir.file("prefs.sqlite3"), log);
    int i = 0;
    for (auto _ : state) {
        ++i;
        // Keys cycle through 64 names: i = 1 writes key1, i = 64 writes key0, and i = 65 returns
        // to key1 with new text.
        prefs.set_text("key" + std::to_string(i % 64), "value " + std::to_string(i));
    }
}
BENCHMARK(BM_PrefsSetTextManyKeys);

void BM_PrefsGetInt(benchmark::State& state) {
    kb::test::TempDir dir;
    kb::Log log;
    kb::Preferences prefs(dir.file("prefs.sqlite3"), log);
    // Filled outside the timed loop, so key17 is read among 64 keys and the writes are not
    // counted.
    for (int k = 0; k < 64; ++k)
        prefs.set_int("key" + std::to_string(k), k);
    int sum = 0;
    for (auto _ : state)
        sum += prefs.get_int("key17");
    // Keeps the sum in use, so the compiler cannot drop it as dead.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsGetTextWrongType(benchmark::State& state) {
    kb::test::TempDir dir;
    kb::Log log;
    kb::Preferences prefs(dir.file("prefs.sqlite3"), log);
    // Stored as an int but read below as text, so every timed get meets the mismatch.
    prefs.set_int("di_xuyen", 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.get_text("di_xuyen"));
}
BENCHMARK(BM_PrefsGetTextWrongType);

}  // namespace

BENCHMARK_MAIN();
