/*
 * Turns a pointer release into a saved picture: `update` starts a coroutine, which waits for the
 * end of the frame, looks for the data folder and then writes the file. `shot` stays true once a
 * write has succeeded.
 */
#include "session/screen/capture_screenshot.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "platform/services/file_storage.h"
#include "platform/services/services.h"

namespace kb::screen {

void capture_screenshot::start() {
    hei = engine().screen().height;
    wid = engine().screen().width;
    screenCap = {wid, hei, 24};
}

void capture_screenshot::update() {
    if (engine().input().primary().released)
        start_sequence(save());
}

Sequence capture_screenshot::save() {
    co_await WaitEndOfFrame{};
    const Services* services = engine().services();
    if (!services || !services->files) {
        engine().log().write("capture_screenshot: no data folder");
        co_return;
    }
    const std::string path = services->files->data_folder() + "/SavedScreen.png";
    const bool written = engine().capture_screenshot(path);
    // The path is logged even when writing failed, so `shot`, not this line, tells whether a
    // picture was saved.
    engine().log().write("filename = " + path);
    // Only a file that was really written counts as a shot.
    if (written)
        shot = true;
}

void capture_screenshot::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, shot, hei, wid);
}

}  // namespace kb::screen
