#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_mac_ctx_st;

namespace kb::server {

/// Battle prefixes that prove they were handed out by a server holding the same secret: "b", the slot
/// number, 16 hex digits of random bits and 32 hex digits of an HMAC-SHA256 of the first part (all lower
/// case). A restarted server, or another server with the secret, accepts a running battle's files without
/// remembering anything.
class BattlePrefixes {
  public:
    /// Characters in every prefix.
    static constexpr std::size_t kLength = 2 + 16 + 32;

    /// `secret` must not be empty.
    explicit BattlePrefixes(const std::string& secret);
    ~BattlePrefixes();
    BattlePrefixes(const BattlePrefixes&) = delete;
    BattlePrefixes& operator=(const BattlePrefixes&) = delete;

    /// A new prefix for `slot` (1 to 9) from fresh random bits.
    std::string make(int slot) const;
    /// True when `prefix` has the shape and tag of one made with this secret (in constant time on the tag).
    bool valid(std::string_view prefix) const;

  private:
    std::string tag_of(std::string_view head) const;

    /// HMAC-SHA256 keyed with the secret once; each tag starts from a copy of it.
    evp_mac_ctx_st* keyed_ = nullptr;
    /// Tells this object's remembered prefixes from those of an earlier one at the same address.
    const std::uint64_t generation_;
};

/// `text` with every run shaped like a battle prefix cut to its slot ("b3..."): a prefix is a bearer
/// secret, so a log line never carries one.
std::string hide_battle_prefixes(std::string_view text);

/// Reads the secret from `path`, making the file (owner-only, 64 random hex digits) when it does not exist.
/// Nothing, with `error` set, when it cannot be read or made, or holds fewer than 32 characters.
std::optional<std::string> load_battle_secret(const std::string& path, std::string& error);

}  // namespace kb::server
