#include "platform/render/png_file.h"

#include <SDL_image.h>

#include <cstdio>

namespace kb::render {

bool save_png_file(SDL_Surface* surface, const std::string& path) {
    const std::string temp = path + ".part";
    bool ok = IMG_SavePNG(surface, temp.c_str()) == 0;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

}  // namespace kb::render
