#include "app/app_icon.h"

#include <SDL.h>

#include "bomber/bomber_art.h"
#include "bomber/bomber_pictures.h"
#include "platform/render/png_file.h"

namespace kb::app {

using namespace render;

ArtCanvas paint_app_icon(int size) {
    ArtCanvas canvas(size, size);
    canvas.begin_cell(0, 0, size, size);
    // A warm tile with a soft shadow, lit from the top, so the icon reads on light and dark desktops.
    const Sdf tile = sdf::round_rect(0.06f, 0.06f, 0.94f, 0.94f, 0.2f);
    canvas.shadow(tile, 0.0f, 0.02f, 0.03f, hex(0x000000, 110));
    canvas.fill(tile, [](float, float y) { return mix(hex(0xffb74d), hex(0xf4511e), y); });
    canvas.fill(sdf::outline(tile, 0.012f), hex(0xbf360c, 200));
    // The round's own bomb picture, drawn large in the middle of the tile.
    canvas.set_zoom(1.1f, 0.5f, 0.5f);
    bomber::paint::bomber_tile_picture(canvas, bomber::art::tiles::bomb);
    return canvas;
}

bool save_app_icon(int size, const std::string& path) {
    ArtCanvas canvas = paint_app_icon(size);
    // The canvas holds 0xAARRGGBB words, which is SDL's ARGB8888 in the machine's own byte order.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(canvas.pixels().data()), size, size, 32,
                                           size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    const bool ok = render::save_png_file(surface, path);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace kb::app
