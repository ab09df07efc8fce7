#pragma once

#include <cstdint>
#include <string>

#include "platform/services/http_client.h"

namespace kb::battle {

/// The headers of our exchange: who asks, which read reply was received whole, which reply this is, which
/// append batch this is; how long the server may hold reads, how long this read may be held; and the
/// entity tag of a file's text, which a GET names to be told "unchanged" (304).
namespace headers {
inline constexpr const char* kDevice = "X-Kabloom-Device";
inline constexpr const char* kAck = "X-Kabloom-Ack";
inline constexpr const char* kSeq = "X-Kabloom-Seq";
inline constexpr const char* kBatch = "X-Kabloom-Batch";
inline constexpr const char* kHold = "X-Kabloom-Hold";
inline constexpr const char* kWait = "X-Kabloom-Wait";
inline constexpr const char* kETag = "ETag";
inline constexpr const char* kIfNoneMatch = "If-None-Match";
}  // namespace headers

/// What a request does to the data file it names, which decides the numbers it carries.
enum class FileEffect {
    None,           ///< a slot script or a plain GET
    WriteOver,      ///< replaces the file: its numbers restart
    Append,         ///< carries a batch number
    ReadThenEmpty,  ///< carries the acknowledgement of the last reply
    EmptyFour,      ///< empties four files: their numbers restart
};

/// One request, ready to send.
struct BattleRequest {
    int number = 0;     ///< 1 to 18
    bool post = false;  ///< a form POST to a script, else a plain GET of a file
    std::string path;   ///< script or file name after the base address
    FormFields fields;
    FileEffect effect = FileEffect::None;
    /// The data file whose numbers the request carries or restarts (the first of four for R7).
    std::string file;
    /// The append batch number (set by the sender of an append); 0 sends none.
    std::uint64_t batch = 0;
    /// A read the server may hold until its file has something new (R6, R9, R13, R14, R17, R18).
    bool may_hold = false;
};

}  // namespace kb::battle
