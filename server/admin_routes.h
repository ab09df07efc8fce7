#pragma once

#include <string>

#include "http_server.h"

namespace kb::server {

class MeteredStore;
class ServerMetrics;

/// The operators' endpoints, for a listener of their own (never the public one): "healthz" answers 200 while
/// the server and its battle store answer and 503 while the store cannot be reached; "metrics" gives every
/// figure in the Prometheus text format.
class AdminRoutes {
  public:
    /// Everything given must outlive the server the routes are added to.
    AdminRoutes(const HttpServer& public_server, MeteredStore& store, const ServerMetrics& metrics,
                std::string version);

    /// Adds "healthz" and "metrics" to `admin_server`.
    void add_to(HttpServer& admin_server);

    Response healthz() const;
    Response metrics() const;

  private:
    const HttpServer& public_server_;
    MeteredStore& store_;
    const ServerMetrics& metrics_;
    const std::string version_;
};

}  // namespace kb::server
