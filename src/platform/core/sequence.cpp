/*
 * Drives coroutines from the frame loop. Each co_await goes through an await_transform overload,
 * which records in the promise what is being waited for and then suspends. The runner owns the
 * handles, and run_due and run_end_of_frame read those records to decide which coroutines to
 * resume. Finished coroutines and those whose owner has expired are destroyed in compact, after a
 * pass and not during it. Both passes and the waits compare frame numbers, so the runner's frame
 * must be current before sequences run.
 */
#include "platform/core/sequence.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace kb {

void Sequence::promise_type::unhandled_exception() {
    // Game code reports failures as results; an exception escaping a sequence is a programming error.
    std::fputs("kabloom: an exception escaped a timed sequence\n", stderr);
    std::terminate();
}

std::suspend_always Sequence::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::seconds;
    remaining = w.seconds;
    // The stamp keeps a wait from being served in the frame it began: one started in frame 5 is
    // first checked in frame 6.
    since_frame = runner ? runner->current_frame() : 0;
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitNextFrame) {
    wait = Wait::next_frame;
    since_frame = runner ? runner->current_frame() : 0;
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitEndOfFrame) {
    wait = Wait::end_of_frame;
    since_frame = runner ? runner->current_frame() : 0;
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitUntil&& w) {
    wait = Wait::until;
    // The predicate moves into the promise because it has to live for as long as the coroutine is
    // suspended.
    ready = std::move(w).take();
    since_frame = runner ? runner->current_frame() : 0;
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(Sequence child) {
    wait = Wait::child;
    Handle h = child.release();
    if (!h) {
        // An empty child counts as finished, so the parent goes on at the next run_due.
        child_done = std::make_shared<bool>(true);
        return {};
    }
    // The flag is shared because compact may destroy the child's frame before the parent looks at
    // it.
    child_done = h.promise().done;
    if (runner) {
        // The child takes the parent's owner, so both are dropped together. It runs to its first
        // wait inside this call, before the parent has suspended.
        runner->start(owner, Sequence(h));
    } else {
        h.destroy();
        child_done = std::make_shared<bool>(true);
    }
    return {};
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_)
        handle_.destroy();
}

SequenceRunner::~SequenceRunner() {
    clear();
}

void SequenceRunner::start(LifeToken owner, Sequence sequence) {
    Sequence::Handle h = sequence.release();
    if (!h)
        return;
    h.promise().runner = this;
    h.promise().owner = std::move(owner);
    // Adding the handle before resuming puts a parent ahead of its children in running_. A child
    // that ends in frame 7's run_due is therefore noticed by its parent in frame 8.
    running_.push_back(h);
    resume(h);
}

void SequenceRunner::resume(Sequence::Handle h) {
    ++depth_;
    // The reset must come before the resume, since the body records its next wait while it runs.
    h.promise().wait = Sequence::Wait::none;
    h.resume();
    --depth_;
}

void SequenceRunner::run_due(std::int64_t frame, float delta_time) {
    frame_ = frame;
    // Resumed code may start sequences, which appends to running_ and can reallocate it. Hence the
    // index instead of an iterator, and a count fixed up front that leaves newcomers for the next
    // pass.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Sequence::Handle h = running_[i];
        if (!h || h.done())
            continue;
        auto& p = h.promise();
        if (p.owner.expired())
            continue;
        bool due = false;
        switch (p.wait) {
            case Sequence::Wait::seconds:
                if (p.since_frame < frame) {
                    // A 0.5 second wait begun in frame 10 with steps of 0.25 has 0.25 left after
                    // frame 11 and resumes in frame 12.
                    p.remaining -= delta_time;
                    due = p.remaining <= 0.0f;
                }
                break;
            case Sequence::Wait::next_frame:
                due = p.since_frame < frame;
                break;
            case Sequence::Wait::until:
                due = p.since_frame < frame && p.ready && p.ready();
                break;
            case Sequence::Wait::child:
                due = !p.child_done || *p.child_done;
                break;
            case Sequence::Wait::end_of_frame:
            case Sequence::Wait::none:
                break;
        }
        if (due)
            resume(h);
    }
    compact();
}

void SequenceRunner::run_end_of_frame(std::int64_t frame) {
    frame_ = frame;
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Sequence::Handle h = running_[i];
        if (!h || h.done())
            continue;
        auto& p = h.promise();
        // A sequence that waits for the end of frame again after being resumed here has already
        // been passed, so it resumes in the next frame's step.
        if (p.owner.expired() || p.wait != Sequence::Wait::end_of_frame)
            continue;
        resume(h);
    }
    compact();
}

void SequenceRunner::compact() {
    // While a coroutine is running its frame must not be destroyed, so a nested call leaves the
    // cleanup to the outer pass.
    if (depth_ > 0)
        return;
    auto dead = [](Sequence::Handle h) { return !h || h.done() || h.promise().owner.expired(); };
    std::vector<Sequence::Handle> finished;
    auto it =
        std::stable_partition(running_.begin(), running_.end(), [&](Sequence::Handle h) { return !dead(h); });
    // Dead handles leave running_ before they are destroyed, because destroying a frame runs the
    // destructors of its locals, and those could reach the runner.
    finished.assign(it, running_.end());
    running_.erase(it, running_.end());
    for (Sequence::Handle h : finished) {
        if (h)
            h.destroy();
    }
}

void SequenceRunner::clear() {
    auto handles = std::move(running_);
    running_.clear();
    for (Sequence::Handle h : handles) {
        if (h)
            h.destroy();
    }
}

std::size_t SequenceRunner::size() const {
    return static_cast<std::size_t>(std::count_if(running_.begin(), running_.end(), [](Sequence::Handle h) {
        return h && !h.done() && !h.promise().owner.expired();
    }));
}

}  // namespace kb
