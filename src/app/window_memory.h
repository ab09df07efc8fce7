#pragma once

#include "app/settings.h"

namespace kb::app {

/// The settings with the window the last windowed run left in the device's settings file (see
/// `DeviceSettings`): its size unless `--size` was given, full screen unless `--fullscreen` was. Reads
/// only; the running program's own `DeviceSettings` stores the window as it closes.
AppSettings with_remembered_window(const AppSettings& settings);

}  // namespace kb::app
