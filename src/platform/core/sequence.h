#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/life_token.h"

namespace kb {

/// Waits for this many scaled seconds (frozen while the time scale is 0). Checked from the next frame on.
struct WaitSeconds {
    float seconds = 0.0f;
};
/// Waits until the sequence step of the next frame.
struct WaitNextFrame {};
/// Waits until the end-of-frame step of this frame (after contacts, before removals and drawing).
struct WaitEndOfFrame {};
/// Waits until a predicate returns true; checked once per frame from the next frame on.
///
/// The predicate must be a named object (or come from a function such as `wait_for`): GCC 12 destroys a
/// lambda written inside a `co_await` expression twice, which frees its captures twice. So
///
///     auto done = [request] { return request->done(); };
///     co_await kb::WaitUntil(done);
///
/// and never `co_await kb::WaitUntil([request] { ... })`, which does not compile.
class WaitUntil {
  public:
    template <class F>
    requires std::is_lvalue_reference_v<F> && std::is_invocable_r_v<bool, F>
    explicit WaitUntil(F&& ready) : ready_(ready) {}

    template <class F>
    requires(!std::is_lvalue_reference_v<F>) explicit WaitUntil(F&&) {
        static_assert(
            std::is_lvalue_reference_v<F>,
            "name the predicate before co_await: auto ready = [..] {..}; co_await WaitUntil(ready);");
    }

    /// Takes the predicate out (the sequence keeps it while it waits).
    std::function<bool()> take() && { return std::move(ready_); }

  private:
    std::function<bool()> ready_;
};

class SequenceRunner;

/// A timed sequence: a coroutine that waits without blocking the frame loop.
///
///     kb::Sequence download() {
///         auto request = http.get(token(), url);
///         co_await kb::wait_for(request);
///         co_await kb::WaitSeconds{0.5f};
///     }
///
/// Start it with `Behaviour::start_sequence`; it is dropped when its owner goes. `co_await` on another
/// Sequence starts that one at once and waits for it to finish.
class Sequence {
  public:
    enum class Wait { none, seconds, next_frame, end_of_frame, until, child };

    struct promise_type {
        Wait wait = Wait::none;
        float remaining = 0.0f;
        std::int64_t since_frame = 0;
        std::function<bool()> ready;
        std::shared_ptr<bool> child_done;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        SequenceRunner* runner = nullptr;
        LifeToken owner;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitNextFrame);
        std::suspend_always await_transform(WaitEndOfFrame);
        std::suspend_always await_transform(WaitUntil&& w);
        std::suspend_always await_transform(WaitUntil& w) { return await_transform(std::move(w)); }
        std::suspend_always await_transform(Sequence child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    /// Hands the coroutine over to a runner.
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

  private:
    Handle handle_;
};

/// Runs the engine's timed sequences; owned by the engine.
class SequenceRunner {
  public:
    SequenceRunner() = default;
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;
    ~SequenceRunner();

    /// Starts `sequence` for `owner`: it runs at once up to its first wait.
    void start(LifeToken owner, Sequence sequence);
    /// The sequence step of a frame: resumes every sequence whose wait is over.
    void run_due(std::int64_t frame, float delta_time);
    /// The end-of-frame step: resumes the sequences waiting for the end of this frame.
    void run_end_of_frame(std::int64_t frame);
    /// Drops every sequence (engine shutdown).
    void clear();
    /// Number of live sequences (for tests).
    std::size_t size() const;

    /// The frame the runner is in; sequences that start waiting now are checked from the next frame on.
    std::int64_t current_frame() const { return frame_; }
    /// Tells the runner which frame has begun (before any behaviour runs in it).
    void begin_frame(std::int64_t frame) { frame_ = frame; }

  private:
    friend struct Sequence::promise_type;
    void resume(Sequence::Handle h);
    void compact();
    std::vector<Sequence::Handle> running_;
    std::int64_t frame_ = -1;  // before the first frame, so a wait started then ends in the first frame
    int depth_ = 0;
};

}  // namespace kb
