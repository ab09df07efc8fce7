/*
 * Saves a surface as PNG under a temporary name beside the target and renames it once encoding
 * succeeds, so a failed encode leaves a file already at the path untouched.
 */
#include "platform/render/png_file.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kb::render {

bool save_png_file(SDL_Surface* surface, const std::string& path, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    // The file is opened here so that a failure carries the system's reason (SDL's own message leaves it
    // out).
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return fail("the file could not be written: " + std::string(std::strerror(errno)));
    // SDL_TRUE ties the FILE to the stream, and the 1 below has the save close that stream; only
    // when no stream was made must the file be closed here.
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    const bool saved = out != nullptr && IMG_SavePNG_RW(surface, out, 1) == 0;
    if (out == nullptr)
        std::fclose(file);
    if (!saved) {
        std::remove(temp.c_str());
        return fail(std::string("the file could not be written: ") + IMG_GetError());
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Copied first, since the remove below may change errno.
        const std::string reason = std::strerror(errno);
        std::remove(temp.c_str());
        return fail("the file could not be put in place: " + reason);
    }
    return true;
}

}  // namespace kb::render
