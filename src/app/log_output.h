#pragma once

#include <memory>

#include "platform/services/log_file.h"

namespace kb {
class Log;
}

namespace kb::app {

struct AppSettings;

/// File name of a window run's diagnostic log in the data folder.
inline constexpr const char* kLogFileName = "kabloom.log";

/// Where a window run's diagnostic lines go besides the log ring: to `kabloom.log` in the data folder
/// (rotated, see `LogFile`), and to standard error only with `--verbose`; the terminal otherwise gets
/// only real errors. The sink uses the returned file: keep it as long as `log` writes.
std::unique_ptr<LogFile> route_log(Log& log, const AppSettings& settings);

}  // namespace kb::app
