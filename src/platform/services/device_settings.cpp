/*
 * Holds a few values in memory and mirrors them in a small text file. The constructor reads the
 * file once, each line that parses replacing a default; after that, a setter that changes
 * something rewrites the whole file through save. Reading and setting share the rounding, the mode
 * names and the one-line check, so read accepts what save wrote. Lines are found by name, so their
 * order is free, and an unknown one is skipped and disappears at the next save.
 */
#include "platform/services/device_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

#include "platform/core/log.h"
#include "platform/services/file_storage.h"

namespace kb {

namespace {

// A settings file larger than this is not ours (the real one holds a few short lines).
constexpr std::size_t kMaxFileBytes = 4096;

// The number must fill the whole text: "80" gives 80, while "80%", "+80", empty text and a value
// too large for int give nothing.
std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

constexpr std::string_view kRendererName = "renderer ";

bool fits_one_line(std::string_view text) {
    return text.size() <= DeviceSettings::kMaxRendererText &&
           text.find_first_of("\r\n") == std::string_view::npos;
}

// Clamping comes first so that adding half a step cannot overflow. Halves round up: 84 becomes 89
// / 10 * 10 = 80, and 85 becomes 90.
int nearest_volume_step(int percent) {
    const int clamped = std::clamp(percent, 0, 100);
    const int step = DeviceSettings::kVolumeStep;
    return (clamped + step / 2) / step * step;
}

}  // namespace

DeviceSettings::DeviceSettings(const FileStorage& files, Log& log)
    : files_(files), log_(log), path_(files.data_folder() + "/" + kFileName) {
    if (std::optional<std::string> text = files_.read_all(path_); text && text->size() <= kMaxFileBytes)
        read(*text);
}

std::string_view DeviceSettings::touch_controls_name(TouchControls mode) {
    switch (mode) {
        case TouchControls::on:
            return "on";
        case TouchControls::off:
            return "off";
        case TouchControls::automatic:
            break;
    }
    return "auto";
}

void DeviceSettings::read(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, first, second;
        // A missing word stays empty, which whole_number refuses, so "window 800" changes nothing.
        words >> name >> first >> second;
        if (name == "touch_controls") {
            for (TouchControls mode : {TouchControls::automatic, TouchControls::on, TouchControls::off}) {
                if (first == touch_controls_name(mode))
                    touch_controls_ = mode;
            }
        } else if (name == "volume") {
            if (std::optional<int> v = whole_number(first))
                volume_percent_ = nearest_volume_step(*v);
        } else if (name == "window") {
            std::optional<int> w = whole_number(first), h = whole_number(second);
            // Both sides are taken or neither; a size out of range is dropped here, where
            // set_window would clamp it.
            if (w && h && *w >= 1 && *h >= 1 && *w <= kMaxWindowSide && *h <= kMaxWindowSide) {
                window_width_ = *w;
                window_height_ = *h;
            }
        } else if (name == "fullscreen") {
            if (first == "0" || first == "1")
                fullscreen_ = first == "1";
        } else if (name == "renderer" && line.starts_with(kRendererName)) {
            // The rest of the line as written, spaces and tabs and all.
            if (const std::string_view rest = std::string_view(line).substr(kRendererName.size());
                fits_one_line(rest))
                renderer_ = rest;
        }
    }
}

void DeviceSettings::set_touch_controls(TouchControls mode) {
    if (mode == touch_controls_)
        return;
    touch_controls_ = mode;
    save();
}

void DeviceSettings::set_volume_percent(int percent) {
    // Rounded before comparing, so asking for 84 when 80 is held writes nothing.
    const int v = nearest_volume_step(percent);
    if (v == volume_percent_)
        return;
    volume_percent_ = v;
    save();
}

void DeviceSettings::set_window(int width, int height, bool fullscreen) {
    width = std::clamp(width, 1, kMaxWindowSide);
    height = std::clamp(height, 1, kMaxWindowSide);
    if (width == window_width_ && height == window_height_ && fullscreen == fullscreen_)
        return;
    window_width_ = width;
    window_height_ = height;
    fullscreen_ = fullscreen;
    save();
}

void DeviceSettings::set_renderer(std::string_view text) {
    if (text == renderer_ || !fits_one_line(text))
        return;
    renderer_ = text;
    save();
}

void DeviceSettings::save() {
    std::string text = "touch_controls " + std::string(touch_controls_name(touch_controls_)) + "\n";
    text += "volume " + std::to_string(volume_percent_) + "\n";
    // 0 by 0 means no size is known yet; the line is left out and the next run starts with none
    // again.
    if (window_width_ > 0 && window_height_ > 0)
        text += "window " + std::to_string(window_width_) + " " + std::to_string(window_height_) + "\n";
    text += std::string("fullscreen ") + (fullscreen_ ? "1" : "0") + "\n";
    if (!renderer_.empty())
        text += std::string(kRendererName) + renderer_ + "\n";
    // A failed write is only logged: the new value stays in memory, and the next change writes
    // everything again. Setting the same value again does not retry, since the setter returns
    // early.
    if (!files_.write_all(path_, text))
        log_.write("settings: cannot write " + path_);
}

}  // namespace kb
