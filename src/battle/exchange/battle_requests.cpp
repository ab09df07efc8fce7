/*
 * Turns each numbered step of a battle into a `BattleRequest` value and judges the reply by the
 * same number; nothing is sent from here. The builders in `requests` rest on a few private
 * helpers: `get_file` makes plain GETs, while `write_over`, `append` and `read_then_empty` go
 * through `post`. Each of those three fixes the script and the `FileEffect` together, so the two
 * cannot drift apart. `held` then marks the reads that may wait at the server.
 */
#include "battle/exchange/battle_requests.h"

#include "battle/exchange/battle_messages.h"
#include "platform/core/numeric.h"

namespace kb::battle {

// Battle 3 gives "b3.txt". The number is not range checked here, so the caller keeps it within 1
// to 9.
std::string slot_file(int battle) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + string chain.
    std::string name = "b";
    name += std::to_string(battle);
    name += ".txt";
    return name;
}

// The order matters: R7 sends entry 0 as "filename1" and so on, and names entry 0, player 2's
// state file, as its own `file`.
std::vector<std::string> emptied_files(const std::string& prefix) {
    return {prefix + suffixes::kPlayer2State, prefix + suffixes::kPlayer2Events,
            prefix + suffixes::kPlayer1State, prefix + suffixes::kPlayer1Events};
}

namespace {

BattleRequest get_file(int number, std::string file) {
    BattleRequest r;
    r.number = number;
    // `path` takes a copy first because the next line moves the name away; for a plain GET both
    // fields hold the same name.
    r.path = file;
    r.file = std::move(file);
    return r;
}

// `effect` and `file` keep their defaults for the slot scripts (R2, R3, R4), so those name no data
// file whose numbers they would carry or restart.
BattleRequest post(int number, const char* script, FormFields fields, FileEffect effect = FileEffect::None,
                   std::string file = {}) {
    BattleRequest r;
    r.number = number;
    r.post = true;
    r.path = script;
    r.fields = std::move(fields);
    r.effect = effect;
    r.file = std::move(file);
    return r;
}

BattleRequest write_over(int number, std::string file, std::string content) {
    // The name is used twice, as the form field the script reads and as the request's `file`, so
    // it is copied; only the content, used once, is moved.
    return post(number, scripts::kWriteOver, {{"filename", file}, {"content", std::move(content)}},
                FileEffect::WriteOver, file);
}

// `batch` stays 0 here, which sends no batch number; the sender has to set it before the request
// goes out.
BattleRequest append(int number, std::string file, std::string content) {
    return post(number, scripts::kKeepThenInsert, {{"filename", file}, {"content", std::move(content)}},
                FileEffect::Append, file);
}

BattleRequest read_then_empty(int number, std::string file) {
    return post(number, scripts::kReadThenEmpty, {{"filename", file}}, FileEffect::ReadThenEmpty, file);
}

/// A read of a play file or of the readiness flag, which waits at the server for something new.
BattleRequest held(BattleRequest read) {
    read.may_hold = true;
    return read;
}

}  // namespace

namespace requests {

BattleRequest r1_probe(int battle) {
    return get_file(1, slot_file(battle));
}
BattleRequest r2_join(int battle) {
    return post(2, scripts::kReadBattleFirst, {{"filename", slot_file(battle)}});
}
BattleRequest r3_wait(int battle) {
    return post(3, scripts::kReadBattleConti, {{"filename", slot_file(battle)}});
}
BattleRequest r4_cancel(int battle) {
    // The same script and field as R2. Only the number differs, and with it the verdict:
    // `reply_counts` wants a join reply for 2 and accepts anything for 4.
    return post(4, scripts::kReadBattleFirst, {{"filename", slot_file(battle)}});
}
BattleRequest r5_ready(const std::string& prefix) {
    return write_over(5, prefix + suffixes::kReady, kReadyText);
}
BattleRequest r6_check_ready(const std::string& prefix) {
    // A plain GET leaves the readiness text in its file, so it can be read repeatedly until R10
    // empties it.
    return held(get_file(6, prefix + suffixes::kReady));
}
BattleRequest r7_empty_play_files(const std::string& prefix) {
    std::vector<std::string> files = emptied_files(prefix);
    return post(
        7, scripts::kEmptyFourFiles,
        {{"filename1", files[0]}, {"filename2", files[1]}, {"filename3", files[2]}, {"filename4", files[3]}},
        FileEffect::EmptyFour, files[0]);
}
BattleRequest r8_send_map(const std::string& prefix, std::string map_text) {
    return write_over(8, prefix + suffixes::kMap, std::move(map_text));
}
BattleRequest r9_read_map(const std::string& prefix) {
    // Reading also empties the map file, so a later read finds the map only if it was written
    // again.
    return held(read_then_empty(9, prefix + suffixes::kMap));
}
BattleRequest r10_clear_ready(const std::string& prefix) {
    return read_then_empty(10, prefix + suffixes::kReady);
}
BattleRequest r11_player1_state(const std::string& prefix, std::string message) {
    return write_over(11, prefix + suffixes::kPlayer1State, std::move(message));
}
BattleRequest r12_player1_events(const std::string& prefix, std::string message) {
    return append(12, prefix + suffixes::kPlayer1Events, std::move(message));
}
BattleRequest r13_read_player2_state(const std::string& prefix) {
    // State is read with a GET and stays in place until overwritten, whereas the events of R14 are
    // taken out of their file by the read.
    return held(get_file(13, prefix + suffixes::kPlayer2State));
}
BattleRequest r14_read_player2_events(const std::string& prefix) {
    return held(read_then_empty(14, prefix + suffixes::kPlayer2Events));
}
BattleRequest r15_player2_state(const std::string& prefix, std::string message) {
    return write_over(15, prefix + suffixes::kPlayer2State, std::move(message));
}
BattleRequest r16_player2_events(const std::string& prefix, std::string text) {
    return append(16, prefix + suffixes::kPlayer2Events, std::move(text));
}
BattleRequest r17_read_player1_state(const std::string& prefix) {
    return held(get_file(17, prefix + suffixes::kPlayer1State));
}
BattleRequest r18_read_player1_events(const std::string& prefix) {
    return held(read_then_empty(18, prefix + suffixes::kPlayer1Events));
}

}  // namespace requests

bool reply_counts(int number, const HttpResult& result) {
    // Blank means nothing is left after trimming, so a reply of whitespace alone counts as empty
    // for R1, R9, R14, R17 and R18.
    const bool blank = trim(result.text).empty();
    switch (number) {
        case 1:
            return result.ok && !blank;
        case 2:
            return result.ok && parse_join_reply(result.text).has_value();
        case 3:
            return result.ok && trim(result.text) == "join";
        case 4:
        case 11:
        case 15:
            return true;
        case 6:
            return result.ok && is_ready_text(result.text);
        case 9:
        case 14:
        case 17:
        case 18:
            return result.ok && !blank;
        // R17 needs text, but R13, the matching read of player 2's state, falls to the default
        // below and counts even when blank.
        default:  // 5, 7, 8, 10, 12, 13, 16
            return result.ok;
    }
}

// R8 also writes over a file but is not in this list, so a failed map write is not repeated on the
// strength of this rule.
bool repeats_until_success(int number) {
    return number == 5 || number == 7 || number == 10;
}

}  // namespace kb::battle
