/*
 * Reports to operators how the public server and its battle store are doing, asking both afresh on
 * each request and keeping no figures here. `add_to` must run before a request can reach either
 * handler; each handler checks the method first and answers 405 itself. The health check stops at
 * the first failure, while the metrics path gathers from both sources and leaves the text to
 * `ServerMetrics::render`.
 */
#include "admin_routes.h"

#include "metered_store.h"
#include "server_metrics.h"

namespace kb::server {

namespace {

/// The operators' endpoints take GET (and HEAD, which the library answers without the body).
bool readable(const Request& request) {
    return request.method == "GET" || request.method == "HEAD";
}

}  // namespace

AdminRoutes::AdminRoutes(const HttpServer& public_server, MeteredStore& store, const ServerMetrics& metrics,
                         std::string version)
    : public_server_(public_server), store_(store), metrics_(metrics), version_(std::move(version)) {}

void AdminRoutes::add_to(HttpServer& admin_server) {
    // The handlers capture `this`, so this object too must outlive `admin_server`.
    admin_server.add_route("healthz", [this](const Request& request) {
        return readable(request) ? healthz() : Response{405, "method not allowed\n"};
    });
    admin_server.add_route("metrics", [this](const Request& request) {
        return readable(request) ? metrics() : Response{405, "method not allowed\n"};
    });
}

Response AdminRoutes::healthz() const {
    // Checked first, so a stopped server is reported without a call to the store.
    if (!public_server_.running())
        return Response{503, "not serving\n"};
    if (!store_.reachable())
        return Response{503, "battle store unreachable\n"};
    return Response{200, "ok\n"};
}

Response AdminRoutes::metrics() const {
    ServerFigures figures;
    figures.connections_open = public_server_.connections_open();
    figures.connections_cut = public_server_.connections_cut();
    figures.connections_refused = public_server_.connections_refused();
    figures.requests_held = public_server_.requests_held();
    StoreCensus census;
    // The census must be taken before its three figures are copied below; a failed one still
    // yields a 200 reply, with `store_up` false.
    figures.store_up = store_.census(census) == StoreStatus::ok;
    figures.battles_live = census.battles_live;
    figures.battles_held = census.battles_held;
    figures.players_waiting = census.players_waiting;
    figures.store_errors = store_.errors();
    figures.store_round_trips = store_.round_trips();
    Response response{200, metrics_.render(figures, version_)};
    response.content_type = "text/plain; version=0.0.4; charset=utf-8";
    return response;
}

}  // namespace kb::server
