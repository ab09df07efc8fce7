/*
 * Appends lines to a file, counting its bytes in size_ so that write can rotate it before a line
 * would pass the limit.
 */
#include "platform/services/log_file.h"

#include <filesystem>
#include <system_error>

#include "platform/core/utf8.h"

namespace kb {

LogFile::LogFile(std::string path, std::size_t max_bytes) : path_(std::move(path)), max_bytes_(max_bytes) {
    open("a");
}

LogFile::~LogFile() {
    if (file_)
        std::fclose(file_);
}

void LogFile::open(const char* mode) {
    file_ = std::fopen(path_.c_str(), mode);
    // Mode "a" keeps what earlier runs wrote, so counting starts from the size on disk, or from 0
    // when that cannot be read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    size_ = ec ? 0 : static_cast<std::size_t>(size);
}

void LogFile::write(std::string_view line) {
    // Lines hold outside text (server replies, file names); the file stays readable text.
    std::string text = valid_utf8(line.substr(0, kMaxLineBytes));
    text += '\n';
    // An empty file takes even an oversized line. At 1048570 bytes of 1048576, five bytes and the
    // break still fit; six rotate.
    if (size_ > 0 && size_ + text.size() > max_bytes_) {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::rename(path_, older_path(), ec);
        open("w");
    }
    if (!file_)
        return;
    if (std::fwrite(text.data(), 1, text.size(), file_) == text.size())
        size_ += text.size();
    std::fflush(file_);
}

}  // namespace kb
