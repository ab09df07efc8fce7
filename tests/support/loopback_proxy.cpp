/*
 * Relays HTTP between clients and a loopback server, with one acceptor thread and a worker thread
 * for each client connection. A worker reads a request, waits out the request delay, fetches the
 * server's reply, then settles under the mutex whether to drop, swallow or return it, and waits
 * there while the proxy is paused. Tests change the settings and read the counters through the
 * same mutex, while the delays are slept outside it so that connections don't hold each other up.
 */
#include "support/loopback_proxy.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace kb::test {

LoopbackProxy::LoopbackProxy(std::uint16_t target_port) : target_port_(target_port) {
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackProxy::~LoopbackProxy() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        paused_ = false;
        // Shutdown wakes a worker blocked reading from its client but leaves the descriptor open,
        // since the worker closes it itself.
        for (int fd : open_fds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    resumed_.notify_all();
    listener_.close();
    // The acceptor goes first because it adds to workers_; the workers are joined without the lock
    // because each one takes it on its way out.
    acceptor_.join();
    for (std::thread& t : workers_)
        t.join();
}

std::string LoopbackProxy::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/";
}

void LoopbackProxy::set_delay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void LoopbackProxy::set_delays(std::chrono::milliseconds request, std::chrono::milliseconds reply) {
    std::lock_guard lock(mutex_);
    request_delay_ = request;
    delay_ = reply;
}

void LoopbackProxy::observe_replies(ReplyObserver observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void LoopbackProxy::drop_replies(int count, Filter which) {
    std::lock_guard lock(mutex_);
    // Replaces the count and filter left from an earlier call rather than adding to them.
    drops_left_ = count;
    drop_filter_ = std::move(which);
}

void LoopbackProxy::swallow_replies(int count, Filter which) {
    std::lock_guard lock(mutex_);
    swallows_left_ = count;
    swallow_filter_ = std::move(which);
}

void LoopbackProxy::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void LoopbackProxy::resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    resumed_.notify_all();
}

int LoopbackProxy::forwarded() const {
    std::lock_guard lock(mutex_);
    return forwarded_;
}

int LoopbackProxy::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

int LoopbackProxy::swallowed() const {
    std::lock_guard lock(mutex_);
    return swallowed_;
}

void LoopbackProxy::accept_loop() {
    while (true) {
        int client = listener_.accept_for(-1);
        if (client < 0)
            return;
        std::lock_guard lock(mutex_);
        // Checked under the same lock that registers the descriptor: either the destructor finds
        // it in open_fds_, or this check sees stopping_.
        if (stopping_) {
            ::close(client);
            return;
        }
        open_fds_.push_back(client);
        workers_.emplace_back([this, client] { serve(client); });
    }
}

void LoopbackProxy::serve(int client) {
    std::string pending;
    RawHttpMessage request;
    // One request after another on the client's connection, each on a server connection of its own.
    while (read_http_message(client, pending, request)) {
        // Taken before the request delay, so a time the observer measures from here includes both
        // delays.
        const auto request_came = std::chrono::steady_clock::now();
        std::chrono::milliseconds request_delay{0};
        {
            std::lock_guard lock(mutex_);
            request_delay = request_delay_;
        }
        if (request_delay.count() > 0)
            std::this_thread::sleep_for(request_delay);
        int server = connect_loopback(target_port_);
        if (server < 0)
            break;
        std::string server_pending;
        RawHttpMessage reply;
        bool answered = write_all(server, request.wire()) && read_http_message(server, server_pending, reply);
        ::close(server);
        if (!answered)
            break;
        bool drop = false;
        bool swallow = false;
        std::chrono::milliseconds delay{0};
        ReplyObserver observer;
        {
            std::unique_lock lock(mutex_);
            ++forwarded_;
            // By now the server has done the request's work. A filter is asked only while its
            // count is above 0, and it runs under the lock, so it must not call the proxy. A
            // dropped reply uses up no swallow.
            if (drops_left_ > 0 && (!drop_filter_ || drop_filter_(request))) {
                --drops_left_;
                ++dropped_;
                drop = true;
            } else if (swallows_left_ > 0 && (!swallow_filter_ || swallow_filter_(request))) {
                --swallows_left_;
                ++swallowed_;
                swallow = true;
            }
            // Copied before the pause, so a held reply keeps the delay and observer that were set
            // when it arrived.
            delay = delay_;
            observer = observer_;
            // The wait releases the mutex, so other calls go on. Replies to be dropped or
            // swallowed are held here too, already counted.
            resumed_.wait(lock, [&] { return !paused_ || stopping_; });
            if (stopping_)
                break;
        }
        if (drop)
            break;  // the reply is lost: the client sees its connection close without an answer
        if (swallow)
            continue;  // the reply is lost and the connection stays: the client waits until it gives up
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        if (!write_all(client, reply.wire()))
            break;
        if (observer)
            observer(request, reply, request_came);
    }
    std::lock_guard lock(mutex_);
    // Removed and closed under one lock, so the destructor can't shut down a number the system has
    // since given to another socket.
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), client), open_fds_.end());
    ::close(client);
}

LoopbackProxy::Filter every_nth_play_request(int n) {
    // Copies of a std::function copy the lambda, so the count sits behind a shared pointer to stay
    // common to them.
    auto seen = std::make_shared<int>(0);
    return [seen, n](const RawHttpMessage& r) {
        auto names = [&r](const char* part) {
            return r.body.find(part) != std::string::npos || r.start_line.find(part) != std::string::npos;
        };
        // With n = 3 the third and sixth matching requests give true; the && keeps other requests
        // from advancing the count. n must not be 0, as it divides.
        return (names("pl_1_") || names("_pl_2_")) && ++*seen % n == 0;
    };
}

}  // namespace kb::test
