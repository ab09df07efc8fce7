// kabloom-server: serves the tank levels, the difficulty formula and the remote switch file from a folder,
// and answers the game's scripts, until SIGINT or SIGTERM.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "admin_routes.h"
#include "battle_prefixes.h"
#include "battle_scripts.h"
#include "http_server.h"
#include "memory_store.h"
#include "metered_store.h"
#include "mode_notifications.h"
#include "platform/services/data_folders.h"
#include "redis_store.h"
#include "server_metrics.h"

namespace {

/// True when `path` resolves to something inside `folder` (both followed through links).
bool inside_folder(const std::string& path, const std::string& folder) {
    // weakly_canonical also accepts a path whose last parts do not exist yet, which is needed
    // because the secret file may still have to be made.
    std::error_code ec;
    auto file = std::filesystem::weakly_canonical(path, ec);
    auto root = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return false;
    // Compares the paths name by name, not as text. With the root /srv/data, the file
    // /srv/data/a/b matches every part of the root, so root_end reaches the end and the result is
    // true. /srv/database/b differs at "database" against "data", so root_end stops short and the
    // result is false. A path equal to the root counts as inside.
    auto [root_end, file_end] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return root_end == root.end();
}

}  // namespace

// The order of the steps matters: options are parsed, the stop signals blocked, the store built,
// the routes added and the listeners started, and only then does the main thread wait for a
// signal. Locals are destroyed in reverse order, so an object must be declared after everything it
// is built on. Start-up failures past the parsing return 1 with a message on stderr.
int main(int argc, char** argv) {
    kb::server::ServerOptions options;
    options.root = kb::bundled_data_folder();
    bool quiet = false;

    CLI::App app{"kabloom-server: the companion server of Kabloom (level files, remote switch, scripts)"};
    app.set_version_flag("--version", "kabloom-server " KABLOOM_VERSION);
    // Options write straight into variables that already hold their defaults, and
    // capture_default_str copies the current value into the help text, so a default has to be set
    // before its option is added. A value on the command line beats the environment variable,
    // which beats the default.
    app.add_option("--bind", options.bind, "numeric address to listen on")
        ->envname("KABLOOM_SERVER_BIND")
        ->capture_default_str();
    app.add_option("--port", options.port, "port to listen on; 0 picks a free one and prints it")
        ->envname("KABLOOM_SERVER_PORT")
        ->capture_default_str();
    app.add_option("--root", options.root, "folder whose files are served (default: the bundled data)")
        ->envname("KABLOOM_SERVER_ROOT")
        ->capture_default_str();
    app.add_option("--threads", options.threads, "polling threads, each serving many connections")
        ->envname("KABLOOM_SERVER_THREADS")
        ->check(CLI::Range(1u, 64u))
        ->capture_default_str();
    // -1 means the option was not given. The range check admits only 0 to 1024, so a user's value
    // cannot collide with it.
    int handler_threads = -1;
    app.add_option("--handler-threads", handler_threads,
                   "threads that run the scripts and the checks of held reads off the polling threads; 0 "
                   "(the default) runs them on the polling threads, which no store makes wait")
        ->envname("KABLOOM_SERVER_HANDLER_THREADS")
        ->check(CLI::Range(0, 1024));
    app.add_option("--max-body", options.max_body_bytes, "largest request body accepted, in bytes")
        ->envname("KABLOOM_SERVER_MAX_BODY")
        ->capture_default_str();
    app.add_option("--per-client-connections", options.per_client_connection_limit,
                   "connections one client address may hold open at once")
        ->envname("KABLOOM_SERVER_PER_CLIENT_CONNECTIONS")
        ->check(CLI::Range(1u, 65536u))
        ->capture_default_str();
    app.add_option("--header-deadline", options.header_deadline_seconds,
                   "seconds a request's whole header block may take to arrive")
        ->envname("KABLOOM_SERVER_HEADER_DEADLINE")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--body-deadline", options.body_deadline_seconds,
                   "seconds a request's body may take to arrive after its headers")
        ->envname("KABLOOM_SERVER_BODY_DEADLINE")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    std::string tls_cert_file;
    std::string tls_key_file;
    app.add_option("--tls-cert", tls_cert_file, "PEM certificate chain: serve HTTPS (with --tls-key)")
        ->envname("KABLOOM_SERVER_TLS_CERT")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", tls_key_file, "PEM private key of the certificate")
        ->envname("KABLOOM_SERVER_TLS_KEY")
        ->check(CLI::ExistingFile);
    std::string battle_secret_file = kb::user_data_folder() + "/battle_secret.txt";
    app.add_option(
           "--battle-secret-file", battle_secret_file,
           "secret that signs battle prefixes, outside the served folder; made when missing (share it "
           "between servers of one battle store)")
        ->envname("KABLOOM_SERVER_BATTLE_SECRET_FILE")
        ->capture_default_str();
    std::string redis;
    app.add_option(
           "--redis", redis,
           "keep the battles in Redis at HOST:PORT or unix:PATH (shared by every server pointed at it); "
           "default: in this process's memory")
        ->envname("KABLOOM_SERVER_REDIS");
    std::string redis_cluster;
    // Giving this together with --redis is a parse error, so at most one of the two strings is
    // filled when the store is chosen below.
    app.add_option(
           "--redis-cluster", redis_cluster,
           "keep the battles in the Redis Cluster that HOST:PORT[,HOST:PORT...] belong to (any nodes of "
           "it; one reachable is enough)")
        ->envname("KABLOOM_SERVER_REDIS_CLUSTER")
        ->excludes("--redis");
    std::string redis_password_file;
    app.add_option(
           "--redis-password-file", redis_password_file,
           "with --redis or --redis-cluster, a file (not readable by every user) whose first line is the "
           "password sent with AUTH")
        ->envname("KABLOOM_SERVER_REDIS_PASSWORD_FILE");
    // Used only by the cluster store. The upper bound of 900 keeps the wait below the 1000 ms
    // command time-out that the help text names.
    int redis_wait_ms = 250;
    app.add_option("--redis-wait-ms", redis_wait_ms,
                   "with --redis-cluster, how long a request waits for its master's replicas to hold what it "
                   "wrote before it is answered 503 (below the 1000 ms command time-out)")
        ->check(CLI::Range(1, 900))
        ->capture_default_str();
    std::string admin_bind = "127.0.0.1";
    // Optional rather than 0 by default, because 0 is a valid request here: left out, there is no
    // operators' listener; given as 0, the listener takes a free port, which is printed once it is
    // bound.
    std::optional<std::uint16_t> admin_port;
    app.add_option("--admin-bind", admin_bind,
                   "numeric address of the operators' listener (health and metrics); keep it private")
        ->envname("KABLOOM_SERVER_ADMIN_BIND")
        ->capture_default_str();
    app.add_option(
           "--admin-port", admin_port,
           "port of the operators' listener, serving /healthz and /metrics (default: no such listener)")
        ->envname("KABLOOM_SERVER_ADMIN_PORT");
    kb::server::HoldLimits holds;
    app.add_option(
           "--held-reads", holds.per_server,
           "battle reads (with X-Kabloom-Wait) this server holds at once; past it they are answered at "
           "once")
        ->envname("KABLOOM_SERVER_HELD_READS")
        ->capture_default_str();
    app.add_option("--held-reads-per-client", holds.per_client,
                   "battle reads one client address may have held at once; past it they are answered at once")
        ->envname("KABLOOM_SERVER_HELD_READS_PER_CLIENT")
        ->capture_default_str();
    kb::server::BattleLimits battle_limits;
    app.add_option("--max-battles", battle_limits.max_battles,
                   "battles the store holds at once (with --redis or --redis-cluster: all servers on it "
                   "together); past "
                   "it a new battle gets 503")
        ->envname("KABLOOM_SERVER_MAX_BATTLES")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--max-stored-bytes", battle_limits.max_stored_bytes,
                   "bytes of battle files and kept replies the in-memory store holds at once; past it what "
                   "would grow them gets 503 (with --redis, Redis's maxmemory with noeviction bounds them)")
        ->envname("KABLOOM_SERVER_MAX_STORED_BYTES")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    unsigned presses_per_minute = kb::server::PressLimiter::kDefaultPerMinute;
    app.add_option("--slot-presses-per-minute", presses_per_minute,
                   "battle slot presses one client address may make a minute; past it they get 429 (0: no "
                   "limit)")
        ->envname("KABLOOM_SERVER_SLOT_PRESSES_PER_MINUTE")
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "no log line per request");
    // Fills the variables above, so none of them may be used before this line. On a bad option,
    // --help or --version it returns from main with the parser's exit code, before any file is
    // read or signal blocked.
    CLI11_PARSE(app, argc, argv);

    auto read_file = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    if (!tls_cert_file.empty())
        options.tls_cert_pem = read_file(tls_cert_file);
    if (!tls_key_file.empty())
        options.tls_key_pem = read_file(tls_key_file);

    // Line buffering sends each printed line out at its newline even when stdout is a pipe. It
    // also keeps printf output in order with the request lines, which bypass stdio and go directly
    // to the descriptor.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!quiet) {
        // One write per line and no lock: a pipe never interleaves writes of up to 4096 bytes (any line
        // but one with an absurdly long target), nor does a file opened for appending; the line is out
        // before the answer is sent.
        options.log = [](const std::string& line) {
            // The newline joins the text in one buffer so that a single write carries the whole
            // line; writing it separately would let another thread's line slip in between.
            std::string out = kb::server::hide_battle_prefixes(line);
            out.push_back('\n');
            std::size_t done = 0;
            while (done < out.size()) {
                // A write may take only part of the line: if 60 of 100 bytes go out, done becomes
                // 60 and the next round writes the remaining 40. An interrupted call is repeated,
                // while an error such as a closed pipe drops the rest of this line and the request
                // goes on.
                ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
                if (n <= 0 && errno != EINTR)
                    break;
                done += n > 0 ? static_cast<std::size_t>(n) : 0;
            }
        };
    }

    // The polling threads inherit a mask that blocks the stop signals, so only sigwait below sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Must come before any object that may start threads, since a thread takes its signal mask
    // from its creator. A stop signal that arrives during start-up from here on stays pending, and
    // sigwait collects it later.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Without this, writing to a pipe or socket whose reader has gone would end the process; now
    // the write fails with EPIPE and the caller handles it.
    signal(SIGPIPE, SIG_IGN);

    // Many clients each keep a few connections open: allow as many descriptors as the system lets us.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // The target is the hard limit, capped at 65536. With a soft limit of 1024 and a hard
        // limit of 4096, wanted is 4096 and the soft limit is raised to it; a soft limit already
        // at or above the target is left alone.
        rlim_t wanted = files.rlim_max == RLIM_INFINITY ? 65536 : std::min<rlim_t>(files.rlim_max, 65536);
        if (files.rlim_cur < wanted) {
            files.rlim_cur = wanted;
            setrlimit(RLIMIT_NOFILE, &files);
            // Read back because setrlimit may fail: the connection limit below must follow the
            // limit really in force, not the one asked for.
            getrlimit(RLIMIT_NOFILE, &files);
        }
        // Keeps 64 descriptors out of the connection count for everything else the process opens,
        // such as served files, the log and store connections. A limit of 4096 gives 4032
        // connections.
        if (files.rlim_cur > 128)
            options.connection_limit = static_cast<unsigned>(files.rlim_cur - 64);
    }

    // Checked before the secret is loaded, since loading may create the file, and plain GETs serve
    // whatever lies under the root.
    if (inside_folder(battle_secret_file, options.root)) {
        std::fprintf(stderr, "kabloom-server: the battle secret %s must not lie in the served folder\n",
                     battle_secret_file.c_str());
        return 1;
    }
    std::string error;
    auto secret = kb::server::load_battle_secret(battle_secret_file, error);
    if (!secret) {
        std::fprintf(stderr, "kabloom-server: %s\n", error.c_str());
        return 1;
    }
    kb::server::BattlePrefixes prefixes(*secret);
    // Held through the base type so that the cluster, in-memory or single Redis store can be
    // picked at run time and the code after the choice stays the same.
    std::unique_ptr<kb::server::BattleStore> inner_store;
    // The battle scripts never wait on a store (a Redis store answers them from its connection's thread), so
    // they run on the polling threads unless handler threads are asked for.
    options.handler_threads = handler_threads >= 0 ? static_cast<unsigned>(handler_threads) : 0;
    // Stays empty without a password file. The file is read before the store is chosen, so one
    // that cannot be loaded stops the start even when the battles are kept in memory.
    std::string redis_password;
    if (!redis_password_file.empty()) {
        auto password = kb::server::load_redis_password(redis_password_file, error);
        if (!password) {
            std::fprintf(stderr, "kabloom-server: %s\n", error.c_str());
            return 1;
        }
        redis_password = std::move(*password);
    }
    if (!redis_cluster.empty()) {
        std::vector<kb::server::RedisAddress> seeds;
        // Splits the list at commas. For "a:1,b:2", of length 7, the first round takes 0 to 3, the
        // second starts at 4, finds no comma and takes the end, 7; start then becomes 8 and the
        // loop ends. Because the test is <=, the empty piece after a trailing comma is passed to
        // parse too.
        for (std::size_t start = 0; start <= redis_cluster.size();) {
            std::size_t comma = std::min(redis_cluster.find(',', start), redis_cluster.size());
            auto seed =
                kb::server::RedisAddress::parse(std::string_view(redis_cluster).substr(start, comma - start));
            // One bad entry rejects the whole list. Unix sockets are refused here although --redis
            // takes them, because cluster seeds have to be HOST:PORT.
            if (!seed || seed->unix_socket) {
                std::fprintf(stderr,
                             "kabloom-server: --redis-cluster takes HOST:PORT[,HOST:PORT...], not %s\n",
                             redis_cluster.c_str());
                return 1;
            }
            seed->password = redis_password;
            seeds.push_back(*seed);
            start = comma + 1;
        }
        auto cluster_store = kb::server::RedisStore::cluster(std::move(seeds), redis_wait_ms, battle_limits);
        // Only a warning: the server starts anyway, as it does with a single Redis that is down.
        if (!cluster_store->reachable())
            std::fprintf(stderr, "kabloom-server: the Redis Cluster at %s does not answer yet\n",
                         redis_cluster.c_str());
        inner_store = std::move(cluster_store);
    } else if (redis.empty()) {
        inner_store = std::make_unique<kb::server::MemoryStore>(battle_limits);
    } else {
        auto address = kb::server::RedisAddress::parse(redis);
        if (!address) {
            std::fprintf(stderr, "kabloom-server: --redis takes HOST:PORT or unix:PATH, not %s\n",
                         redis.c_str());
            return 1;
        }
        address->password = redis_password;
        auto redis_store = std::make_unique<kb::server::RedisStore>(*address, battle_limits);
        // A Redis that is down is not fatal: the scripts answer 503 until it is back.
        if (!redis_store->reachable())
            std::fprintf(stderr, "kabloom-server: Redis at %s does not answer yet\n", redis.c_str());
        inner_store = std::move(redis_store);
    }
    // The wrapper is built on *inner_store, which must therefore not be replaced or reset from
    // here on.
    kb::server::MeteredStore store(*inner_store);
    kb::server::ServerMetrics metrics;
    // The server keeps this pointer, and metrics must outlive it; declaring metrics first ensures
    // that.
    options.metrics = &metrics;

    // The options are passed by value, so a change to them after this line no longer reaches the
    // server.
    kb::server::HttpServer server(options);
    kb::server::ModeNotifications notifications;
    notifications.add_to(server);
    kb::server::BattleScripts battle(store, prefixes, holds, presses_per_minute);
    battle.add_to(server);
    // Both add_to calls have to come first, because routes may only be added before start.
    if (!server.start()) {
        std::fprintf(stderr, "kabloom-server: %s\n", server.error().c_str());
        return 1;
    }
    // Prints server.port() rather than options.port, which would still be 0 when a free port was
    // asked for.
    std::printf("listening on %s:%u\n", options.bind.c_str(), static_cast<unsigned>(server.port()));

    // The operators' listener: its own port, one polling thread, no files and no log line per scrape.
    std::unique_ptr<kb::server::HttpServer> admin;
    kb::server::AdminRoutes admin_routes(server, store, metrics, KABLOOM_VERSION);
    if (admin_port) {
        // Starts from fresh defaults, so the main listener's root, TLS files, log and metrics do
        // not carry over.
        kb::server::ServerOptions admin_options;
        admin_options.bind = admin_bind;
        admin_options.port = *admin_port;
        admin_options.threads = 1;
        admin_options.connection_limit = 64;
        admin_options.per_client_connection_limit = 16;
        admin = std::make_unique<kb::server::HttpServer>(admin_options);
        admin_routes.add_to(*admin);
        if (!admin->start()) {
            std::fprintf(stderr, "kabloom-server: operators' listener: %s\n", admin->error().c_str());
            // The main server is already listening at this point, so it is shut down in order
            // before the process gives up.
            server.stop();
            return 1;
        }
        std::printf("admin listening on %s:%u\n", admin_bind.c_str(), static_cast<unsigned>(admin->port()));
        // The listener has no password: said once, where the operator sees it, when it is not loopback.
        if (admin_bind.rfind("127.", 0) != 0 && admin_bind != "::1")
            std::fprintf(stderr, "kabloom-server: the operators' listener on %s is open to that network\n",
                         admin_bind.c_str());
    }
    std::fflush(stdout);

    int signal_number = 0;
    // The main thread sleeps here for the server's whole life; the requests are served on other
    // threads.
    sigwait(&stop_signals, &signal_number);
    // The operators' listener goes first, because its routes report on the main server and its
    // store.
    if (admin)
        admin->stop();
    server.stop();
    // Printed after stop has waited for the polling threads, so the count includes the requests
    // they answered last. Only two signals are in the set, so anything other than SIGINT is
    // SIGTERM.
    std::printf("stopped on %s after %llu requests; notifications: %s\n",
                signal_number == SIGINT ? "SIGINT" : "SIGTERM",
                static_cast<unsigned long long>(server.requests()), notifications.summary().c_str());
    std::fflush(stdout);
    return 0;
}
