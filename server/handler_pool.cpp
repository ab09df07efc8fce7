/*
 * Workers share one mutex-guarded queue: submitters append under the lock, a worker takes the
 * front job and runs it unlocked, and stopping lets the queue drain before the joins.
 */
#include "handler_pool.h"

namespace kb::server {

HandlerPool::HandlerPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

HandlerPool::~HandlerPool() {
    stop();
}

bool HandlerPool::submit(std::function<void()>& job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void HandlerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void HandlerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Empty here means stopping, since the wait ends only on that or a job; while jobs
            // remain, a stopping pool keeps running them.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace kb::server
