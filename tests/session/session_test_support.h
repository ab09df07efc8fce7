#pragma once

// Small helpers shared by the session tests: pressing canvas controls, stepping until something has
// happened, and reading the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/register_all.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_module.h"
#include "support/test_world.h"

namespace kb::session {
/// The session tests read labels with the kit's helper.
using kit::label_of;
}  // namespace kb::session

namespace kb::session::test {

/// The shown object named `name`, failing the test when there is none.
inline GameObject& shown(Engine& engine, const std::string& name) {
    GameObject* o = engine.find(name);
    EXPECT_NE(o, nullptr) << "no shown object named " << name;
    if (!o)
        throw std::runtime_error("missing " + name);
    return *o;
}

/// Presses and releases the pointer on the centre of the named control, then runs one frame.
inline void tap(kb::test::TestWorld& world, const std::string& name) {
    GameObject& o = shown(world.engine, name);
    Vec2 centre = world.engine.screen_rect(o).centre;
    world.engine.input().queue(PointerEvent{PointerEventKind::down, 0, centre});
    world.engine.input().queue(PointerEvent{PointerEventKind::up, 0, centre});
    world.step();
}

/// Steps frames (sleeping a little between them, so background transfers can finish) until `done` holds
/// or about ten seconds of wall time have passed. True when `done` held.
inline bool step_until(kb::test::TestWorld& world, const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done())
            return true;
        world.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

/// How often `line` was written to the log so far.
inline long log_count(Engine& engine, const std::string& line) {
    const auto& all = engine.log().all();
    return std::count(all.begin(), all.end(), line);
}

/// The session object, failing the test when there is none.
inline DontDestroy_manager& session() {
    DontDestroy_manager* s = DontDestroy_manager::instances.get();
    EXPECT_NE(s, nullptr);
    if (!s)
        throw std::runtime_error("no session object");
    return *s;
}

/// The label text of a named object (its own label or its first child's).
inline std::string text_of(Engine& engine, const std::string& name) {
    GameObject* o = engine.find_any(name);
    if (!o)
        return "<missing " + name + ">";
    TextLabel* label = label_of(*o);
    return label ? label->text : "<no label>";
}

/// A world with the session module registered and a screen of the given size.
inline void prepare(kb::test::TestWorld& world, int width = 960, int height = 540) {
    world.engine.screen().width = width;
    world.engine.screen().height = height;
    register_module(world.engine);
}

/// A world with every module of the program registered (the games the menus open) and a screen of the
/// given size.
inline void prepare_program(kb::test::TestWorld& world, int width = 960, int height = 540) {
    world.engine.screen().width = width;
    world.engine.screen().height = height;
    app::register_all(world.engine);
}

}  // namespace kb::session::test
