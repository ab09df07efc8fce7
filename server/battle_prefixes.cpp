/*
 * Makes battle prefixes and later recognises them by recomputing a keyed tag, so no list of issued
 * ones is needed. `make` joins an 18-character head to the tag that `tag_of` derives from it;
 * `valid` splits at the same place and compares, after trying a small per-thread cache. The keyed
 * context is set up once in the constructor and only copied afterwards. `load_battle_secret`
 * obtains a secret fit for that constructor, while `hide_battle_prefixes` goes by shape alone and
 * needs none.
 */
#include "battle_prefixes.h"

#include <fcntl.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace kb::server {

namespace {

std::string hex_of(const unsigned char* bytes, std::size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first, so the byte 0xa7 becomes "a7".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool lower_hex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Gives two digits per byte, for at most 64 bytes, and throws rather than return anything less
// than random.
std::string random_hex(std::size_t bytes) {
    unsigned char buffer[64];
    if (bytes > sizeof buffer || RAND_bytes(buffer, static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bits for a battle prefix");
    return hex_of(buffer, bytes);
}

bool hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string hide_battle_prefixes(std::string_view text) {
    // Letter case is ignored, so a target spelt in upper-case hex is cut as well.
    constexpr std::size_t kHexDigits = BattlePrefixes::kLength - 2;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The length test comes before the later characters are read, so a "b" near the end of the
        // text is simply copied.
        if (text[i] == 'b' && i + BattlePrefixes::kLength <= text.size() && text[i + 1] >= '1' &&
            text[i + 1] <= '9' &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i + 2),
                        text.begin() + static_cast<std::ptrdiff_t>(i + 2 + kHexDigits), hex_digit)) {
            out.append(text.substr(i, 2)).append("...");
            i += BattlePrefixes::kLength;
        } else {
            // Advances by one character only, because "b" is itself a hex digit and a prefix may
            // start right after it.
            out += text[i++];
        }
    }
    return out;
}

namespace {

// Starts at 1, as 0 marks a thread's cache that no object has used yet.
std::atomic<std::uint64_t> next_generation{1};

/// Prefixes a thread has found valid lately, by hash: a running battle's requests come back to the same few,
/// and each check would otherwise cost an HMAC.
struct RecentPrefixes {
    static constexpr std::size_t kSlots = 512;
    std::uint64_t generation = 0;
    // A zeroed entry matches nothing, since every prefix looked up begins with "b".
    std::array<std::array<char, BattlePrefixes::kLength>, kSlots> seen{};
};

}  // namespace

BattlePrefixes::BattlePrefixes(const std::string& secret) : generation_(next_generation.fetch_add(1)) {
    if (secret.empty())
        throw std::invalid_argument("an empty battle secret");
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    keyed_ = hmac ? EVP_MAC_CTX_new(hmac) : nullptr;
    // The context holds its own reference to the algorithm, so this one can go at once; null is
    // accepted.
    EVP_MAC_free(hmac);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_END};
    if (!keyed_ || EVP_MAC_init(keyed_, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                                params) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here.
        EVP_MAC_CTX_free(keyed_);
        throw std::runtime_error("no HMAC-SHA256 for battle prefixes");
    }
}

BattlePrefixes::~BattlePrefixes() {
    EVP_MAC_CTX_free(keyed_);
}

std::string BattlePrefixes::tag_of(std::string_view head) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    // Working on a copy keeps `keyed_` in its freshly keyed state, so no tag depends on an earlier
    // one and threads share no running computation.
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_dup(keyed_);
    bool ok = ctx &&
              EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(head.data()), head.size()) == 1 &&
              EVP_MAC_final(ctx, mac, &length, sizeof mac) == 1 && length >= 16;
    EVP_MAC_CTX_free(ctx);
    // A failed tag never matches a real one: the all-"x" text is not hex.
    return ok ? hex_of(mac, 16) : std::string(32, 'x');
}

std::string BattlePrefixes::make(int slot) const {
    // Appended, not "b" + ...: GCC 12 at -O3 reports a false -Wrestrict overlap for that.
    std::string head = "b";
    // The slot must be a single digit: 1 + 1 + 16 characters make the head of 18, and 32 of tag
    // bring it to `kLength`, 50. Slot 10 would give 51, which `valid` refuses.
    head.append(std::to_string(slot)).append(random_hex(8));
    return head + tag_of(head);
}

bool BattlePrefixes::valid(std::string_view prefix) const {
    if (prefix.size() != kLength || prefix[0] != 'b' || prefix[1] < '1' || prefix[1] > '9' ||
        !lower_hex(prefix.substr(2)))
        return false;
    thread_local RecentPrefixes recent;
    // The cache belongs to the thread and outlives any one object, so it is emptied when another
    // object uses it; otherwise a prefix accepted under one secret could pass under another.
    if (recent.generation != generation_) {
        recent.seen = {};
        recent.generation = generation_;
    }
    // Hashes 5 and 517 both land in entry 5, where the later prefix replaces the earlier. The
    // whole prefix is compared, so a collision costs only a new HMAC.
    auto& slot = recent.seen[std::hash<std::string_view>{}(prefix) % RecentPrefixes::kSlots];
    if (CRYPTO_memcmp(slot.data(), prefix.data(), kLength) == 0)
        return true;
    std::string expected = tag_of(prefix.substr(0, 18));
    if (CRYPTO_memcmp(expected.data(), prefix.data() + 18, expected.size()) != 0)
        return false;
    // Stored only after the tag has matched, so the cache never holds a refused prefix.
    std::copy(prefix.begin(), prefix.end(), slot.begin());
    return true;
}

std::optional<std::string> load_battle_secret(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (!std::filesystem::exists(file, ec)) {
        // Written whole to a private file, then linked into place: a server starting at the same moment
        // either sees no secret yet or the complete one, and both end up reading the same.
        std::string temp = path + ".new" + std::to_string(::getpid());
        // Mode 0600 applies from creation, so the secret is never readable by others, even
        // briefly.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "cannot make the battle secret " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        std::string fresh = random_hex(32) + "\n";
        bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size());
        // Synced before the link, so the final name does not appear ahead of its content; `fsync`
        // stands first so that it runs even after a short write.
        written = ::fsync(fd) == 0 && written;
        ::close(fd);
        // `link` never replaces an existing file. EEXIST means another server got there first, and
        // its secret is the one read below.
        bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
        ::unlink(temp.c_str());
        if (!linked) {
            error = "cannot write the battle secret " + path;
            return std::nullopt;
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newline written above is not part of the key, so a file with or without it gives the
    // same secret.
    while (!secret.empty() && std::isspace(static_cast<unsigned char>(secret.back())))
        secret.pop_back();
    // A failed open sets the fail bit without end-of-file, and is reported here rather than as a
    // secret that is too short.
    if (!in.good() && !in.eof()) {
        error = "cannot read the battle secret " + path;
        return std::nullopt;
    }
    if (secret.size() < 32) {
        error = "the battle secret " + path + " holds fewer than 32 characters";
        return std::nullopt;
    }
    return secret;
}

}  // namespace kb::server
