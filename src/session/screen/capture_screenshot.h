#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"

namespace kb::screen {

/// A screen-sized picture buffer: its size and depth (the pixels go straight to the PNG file).
struct ScreenImage {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 24;
};

/// Saves the screen as "SavedScreen.png" in the data folder whenever the primary pointer is released:
/// at the end of that frame the picture is written (replacing an earlier file), "filename = PATH" is
/// logged and `shot` is set.
class capture_screenshot : public Behaviour {
  public:
    std::string_view class_name() const override { return "capture_screenshot"; }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The screen-sized picture to save.
    ScreenImage screenCap;
    /// A picture has been saved.
    bool shot = false;
    /// Screen height in pixels.
    int hei = 0;
    /// Screen width in pixels.
    int wid = 0;

  private:
    Sequence save();
};

}  // namespace kb::screen
