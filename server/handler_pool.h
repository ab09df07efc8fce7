#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kb::server {

/// Threads that run jobs in the order they came. The server hands them the route handlers that may wait
/// (on a store across the network), so that its polling threads go on serving other connections meanwhile.
class HandlerPool {
  public:
    explicit HandlerPool(unsigned threads);
    /// Same as `stop`.
    ~HandlerPool();
    HandlerPool(const HandlerPool&) = delete;
    HandlerPool& operator=(const HandlerPool&) = delete;

    /// Takes `job` into the queue; false, leaving `job` as it was, once `stop` has begun.
    bool submit(std::function<void()>& job);
    /// Refuses new jobs, runs every job already queued, and waits for the threads.
    void stop();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kb::server
