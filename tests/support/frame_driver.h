#pragma once

#include <functional>
#include <string_view>

#include "platform/core/behaviour.h"

namespace kb::test {

/// A scene object that runs a test's per-frame work in its update, as an object of the scene would, so the
/// requests it starts have a live owner. `Self` is the deriving class, which adds what the work keeps:
///
///     struct Device : kb::test::FrameDriver<Device> { BattleChannel read; };
///     device.each_frame = [&](Device& d) { if (d.read.ready(engine)) d.read.start(d, request); };
template <class Self>
class FrameDriver : public Behaviour {
  public:
    std::string_view class_name() const override { return "FrameDriver"; }
    void update() override {
        if (each_frame)
            each_frame(static_cast<Self&>(*this));
    }
    std::function<void(Self&)> each_frame;
};

}  // namespace kb::test
