#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace kb::server {

class HttpServer;

/// The two one-way notification scripts of the remote mode switch: each answers "ok" and is counted.
class ModeNotifications {
  public:
    static constexpr std::array<const char*, 2> kScripts = {"kabloom-and-classic_mode_1_6_5.php",
                                                            "kabloom-and-endless_mode_1_6_5.php"};

    /// Adds both scripts to `server`, at its root; this object must outlive the server's running.
    void add_to(HttpServer& server);
    /// How often script `index` (into `kScripts`) was called.
    std::uint64_t count(std::size_t index) const { return counts_[index].load(); }
    /// "kabloom-and-classic_mode_1_6_5.php=2 kabloom-and-endless_mode_1_6_5.php=0"
    std::string summary() const;

  private:
    std::array<std::atomic<std::uint64_t>, 2> counts_{};
};

}  // namespace kb::server
