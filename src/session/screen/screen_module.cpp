#include "session/screen/screen_module.h"

#include "platform/core/engine.h"
#include "session/screen/bomber_orthographic_resize.h"
#include "session/screen/capture_screenshot.h"
#include "session/screen/orthographic_resize.h"

namespace kb::screen {

void register_module(Engine& engine) {
    // Ready-made carriers of the camera fits and the screenshot tool, already pointed at the scene camera,
    // for screens that want them as they are.
    engine.templates().add("Screen/Orthographic_resize", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("Orthographic_resize");
        o.add<Orthographic_resize>().m_OrthographicCamera = &e.camera();
        return o;
    });
    engine.templates().add("Screen/bomber_Orthographic_resize", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("bomber_Orthographic_resize");
        o.add<bomber_Orthographic_resize>().m_OrthographicCamera = &e.camera();
        return o;
    });
    engine.templates().add("Screen/capture_screenshot", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("capture_screenshot");
        o.add<capture_screenshot>();
        return o;
    });
}

}  // namespace kb::screen
