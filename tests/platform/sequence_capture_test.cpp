// A sequence that waits on a predicate holding shared state must free that state exactly once, whether it
// finishes or is dropped with its owner while waiting. The sanitizer build turns a double free into a
// failure.
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/services/http_client.h"

namespace kb {
namespace {

// The flag is shared between this behaviour and the predicate its sequence waits on. Only when
// both have let go does a weak pointer to it expire, which is how the tests see a leak.
struct Waiter : Behaviour {
    std::string_view class_name() const override { return "Waiter"; }
    std::shared_ptr<bool> flag = std::make_shared<bool>(false);
    bool finished = false;
    void start() override { start_sequence(wait()); }
    Sequence wait() {
        // `shared` and the copy captured by `ready` live in the coroutine's frame, so they last
        // until that frame is destroyed, even while the sequence is suspended.
        auto shared = flag;
        auto ready = [shared] { return *shared; };
        co_await WaitUntil(ready);
        finished = true;
    }
};

// The first frame starts the wait, the second finds the flag set and finishes it. The flag must be
// gone one frame after the destroy, with the engine still alive.
TEST(SequenceCaptureTest, APredicateWithSharedStateIsFreedOnceWhenItFinishes) {
    Engine engine;
    Waiter& w = engine.create_object("w").add<Waiter>();
    std::weak_ptr<bool> watch = w.flag;
    engine.frame(1.0f / 60);
    *w.flag = true;
    engine.frame(1.0f / 60);
    EXPECT_TRUE(w.finished);
    engine.destroy(w.game_object());
    engine.frame(1.0f / 60);
    EXPECT_TRUE(watch.expired());
}

// The flag stays false, so the wait cannot end by itself and the sequence must be dropped halfway.
TEST(SequenceCaptureTest, APredicateWithSharedStateIsFreedOnceWhenItsOwnerGoesWhileWaiting) {
    std::weak_ptr<bool> watch;
    {
        Engine engine;
        Waiter& w = engine.create_object("w").add<Waiter>();
        watch = w.flag;
        engine.frame(1.0f / 60);
        engine.destroy(w.game_object());
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);
        EXPECT_EQ(engine.sequences().size(), 0u);
    }
    EXPECT_TRUE(watch.expired());
}

struct RequestWaiter : Behaviour {
    std::string_view class_name() const override { return "RequestWaiter"; }
    std::shared_ptr<const HttpRequest> request = std::make_shared<HttpRequest>();
    void start() override { start_sequence(wait()); }
    Sequence wait() { co_await wait_for(request); }
};

TEST(SequenceCaptureTest, WaitingForARequestIsDroppedCleanlyWithTheEngine) {
    std::weak_ptr<const HttpRequest> watch;
    {
        Engine engine;
        RequestWaiter& w = engine.create_object("w").add<RequestWaiter>();
        watch = w.request;
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);
        // With the behaviour's own reference gone, whatever the waiting sequence holds keeps the
        // request alive until the engine is destroyed.
        w.request.reset();
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace kb
