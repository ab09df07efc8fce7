/*
 * Fills in the window size and full-screen state from the stored device settings wherever the
 * command line left them open.
 */
#include "app/window_memory.h"

#include "platform/core/log.h"
#include "platform/services/device_settings.h"
#include "platform/services/file_storage.h"

namespace kb::app {

AppSettings with_remembered_window(const AppSettings& settings) {
    AppSettings out = settings;
    const FileStorage files(settings.private_dir, settings.data_dir);
    Log unused;  // a reader writes no line
    const DeviceSettings remembered(files, unused);
    // The size is taken as a pair: if either side is zero or negative, both keep their value from
    // `settings`.
    if (!settings.size_given && remembered.window_width() > 0 && remembered.window_height() > 0) {
        out.width = remembered.window_width();
        out.height = remembered.window_height();
    }
    if (!settings.fullscreen)
        out.fullscreen = remembered.fullscreen();
    return out;
}

}  // namespace kb::app
