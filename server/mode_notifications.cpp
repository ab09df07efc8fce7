/*
 * Gives each script a route that adds to its own counter, and prints the counters as one line. The
 * counters are atomic, so handlers on different threads need no lock.
 */
#include "mode_notifications.h"

#include "http_server.h"

namespace kb::server {

void ModeNotifications::add_to(HttpServer& server) {
    for (std::size_t i = 0; i < kScripts.size(); ++i) {
        server.add_route(kScripts[i], [this, i](const Request&) {
            counts_[i].fetch_add(1);
            return Response{200, "ok"};
        });
    }
}

std::string ModeNotifications::summary() const {
    std::string out;
    for (std::size_t i = 0; i < kScripts.size(); ++i) {
        if (!out.empty())
            out += ' ';
        out += std::string(kScripts[i]) + "=" + std::to_string(count(i));
    }
    return out;
}

}  // namespace kb::server
