/*
 * Sends each log line to a file in the data folder and, when verbose, to standard error too.
 */
#include "app/log_output.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/settings.h"
#include "platform/core/log.h"
#include "platform/core/utf8.h"

namespace kb::app {

std::unique_ptr<LogFile> route_log(Log& log, const AppSettings& settings) {
    std::error_code ec;
    std::filesystem::create_directories(settings.data_dir, ec);
    auto file = std::make_unique<LogFile>(settings.data_dir + "/" + kLogFileName);
    // The sink holds a plain pointer, which stays valid when ownership moves to the caller.
    log.set_sink([to = file.get(), verbose = settings.verbose](const std::string& line) {
        to->write(line);
        if (verbose)
            std::cerr << valid_utf8(line) << '\n';
    });
    return file;
}

}  // namespace kb::app
