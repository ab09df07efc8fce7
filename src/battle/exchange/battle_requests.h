#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/exchange/battle_request.h"
#include "platform/services/http_client.h"

/// The requests R1 to R18 of a battle: which script or file each one asks for, with which form fields, and
/// how its reply is judged. Addresses are relative to the battle server's base address.
namespace kb::battle {

/// Script names (the request paths).
namespace scripts {
inline constexpr const char* kReadBattleFirst = "bomber_read_battle_first.php";
inline constexpr const char* kReadBattleConti = "bomber_read_battle_conti.php";
inline constexpr const char* kWriteOver = "bomber_write_over.php";
inline constexpr const char* kKeepThenInsert = "bomber_keep_then_insert.php";
inline constexpr const char* kReadThenEmpty = "bomber_read_then_empty.php";
inline constexpr const char* kEmptyFourFiles = "bomber_empty_4_file.php";
}  // namespace scripts

/// Data file suffixes; a data file's name is the battle prefix followed directly by one of them.
namespace suffixes {
inline constexpr const char* kMap = "gen.txt";
inline constexpr const char* kReady = "_check_ready_2.txt";
inline constexpr const char* kPlayer1State = "pl_1_pos.txt";
inline constexpr const char* kPlayer1Events = "pl_1_ani.txt";
inline constexpr const char* kPlayer2State = "_pl_2_event.txt";
inline constexpr const char* kPlayer2Events = "_pl_2_bom.txt";
}  // namespace suffixes

/// "b" + k + ".txt" for battle k (1 to 9).
std::string slot_file(int battle);

/// The file names that R7 empties, in its field order.
std::vector<std::string> emptied_files(const std::string& prefix);

/// Builders, one per request, named after what they do.
namespace requests {
BattleRequest r1_probe(int battle);
BattleRequest r2_join(int battle);
BattleRequest r3_wait(int battle);
BattleRequest r4_cancel(int battle);
BattleRequest r5_ready(const std::string& prefix);
BattleRequest r6_check_ready(const std::string& prefix);
BattleRequest r7_empty_play_files(const std::string& prefix);
BattleRequest r8_send_map(const std::string& prefix, std::string map_text);
BattleRequest r9_read_map(const std::string& prefix);
BattleRequest r10_clear_ready(const std::string& prefix);
BattleRequest r11_player1_state(const std::string& prefix, std::string message);
BattleRequest r12_player1_events(const std::string& prefix, std::string message);
BattleRequest r13_read_player2_state(const std::string& prefix);
BattleRequest r14_read_player2_events(const std::string& prefix);
BattleRequest r15_player2_state(const std::string& prefix, std::string message);
BattleRequest r16_player2_events(const std::string& prefix, std::string text);
BattleRequest r17_read_player1_state(const std::string& prefix);
BattleRequest r18_read_player1_events(const std::string& prefix);
}  // namespace requests

/// Each request's own rule for its reply: true when the reply is to be used (R1 occupied, R2 joins, R3
/// "join", R6 "ok", R9, R14, R17, R18 a non-blank text) or, for a request whose reply is ignored, when it
/// succeeded (R5, R7, R10 stop repeating; R8 is not logged; R12, R16 keep their batch out; R13 applies).
/// R4, R11 and R15 count whatever happens.
bool reply_counts(int number, const HttpResult& result);

/// True for the requests that are repeated until one succeeds (R5, R7, R10).
bool repeats_until_success(int number);

}  // namespace kb::battle
