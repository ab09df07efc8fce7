#pragma once

#include <string>

struct SDL_Surface;

namespace kb::render {

/// Writes `surface` as a PNG to `path`: first beside it, then renamed into place, so that a reader never
/// sees half a file. False (and no file left behind) when it cannot be written; then `why`, when given,
/// says why, with the system's reason where there is one.
bool save_png_file(SDL_Surface* surface, const std::string& path, std::string* why = nullptr);

}  // namespace kb::render
