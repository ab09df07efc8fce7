// Sheet pictures as textures: painted one by one as they are first drawn, the same pixels as the whole
// sheet painted at once, and freed when the screen changes.
#include "platform/render/sheet_textures.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "platform/render/art_generator.h"
#include "session/session_art.h"
#include "tank/tank_art.h"

namespace kb::render {
namespace {

/// SDL's software renderer on a small surface of its own.
class SoftwareTarget {
  public:
    // Without a surface no renderer is tried and both stay null, so tests check `renderer()`
    // before they use it.
    SoftwareTarget()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
    // The renderer draws into the surface, so it has to go first.
    ~SoftwareTarget() {
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (surface_)
            SDL_FreeSurface(surface_);
    }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    // Declared before the renderer because members are set up in this order and the renderer is
    // made from the surface.
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

/// The pixels of the picture a texture holds, read back.
std::vector<std::uint32_t> read_back(const SpriteSource& src) {
    void* pixels = nullptr;
    int pitch = 0;
    std::vector<std::uint32_t> out;
    // SDL locks only streaming textures, hence the call to `set_readable` in the test that reads
    // back. If the lock fails the result is empty and cannot equal a painted cell.
    if (SDL_LockTexture(src.texture, &src.source, &pixels, &pitch) != 0)
        return out;
    for (int y = 0; y < src.source.h; ++y) {
        // The pitch is in bytes and may be more than the width times four, so rows are stepped in
        // bytes and only then read as pixels.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(pixels) + y * pitch);
        out.insert(out.end(), row, row + src.source.w);
    }
    SDL_UnlockTexture(src.texture);
    return out;
}

/// Cell `index` of a whole painted sheet.
std::vector<std::uint32_t> cell_of(const ArtCanvas& sheet, const SheetInfo& info, int index) {
    const int k = art_resolution(info);
    const int cw = info.cell_width * k, ch = info.cell_height * k;
    // Cells run left to right, then down. With 4 columns, index 5 is column 1 of row 1, so its
    // corner lies one cell width across and one cell height down, both scaled by `k`.
    const int x0 = (index % info.columns) * cw, y0 = (index / info.columns) * ch;
    std::vector<std::uint32_t> out;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x)
            out.push_back(sheet.pixel(x0 + x, y0 + y));
    }
    return out;
}

class SheetPictures : public ::testing::Test {
  protected:
    // Runs anew for each test, so registering the same art again has to be harmless.
    SheetPictures() {
        session::art::register_art();
        tank::art::register_art();
    }
};

TEST_F(SheetPictures, PicturesPaintedOnFirstUseMatchTheWholeSheetPaintedAtOnce) {
    // Two sheets, each picture asked for in the reverse order of the sheet.
    for (const char* name : {"tank_sprite_1", "ui"}) {
        SCOPED_TRACE(name);
        const SheetInfo* info = AssetRegistry::get().sheet(name);
        ASSERT_NE(info, nullptr);
        // Declared before `lazy` so that it is destroyed after it: the textures belong to this
        // renderer.
        SoftwareTarget target;
        ASSERT_NE(target.renderer(), nullptr) << SDL_GetError();
        SheetTextures lazy(target.renderer());
        // Set before the first `find`, since that is when a picture's texture is made.
        lazy.set_readable(true);
        const ArtCanvas eager = paint_sheet(*info);
        std::vector<int> order(static_cast<std::size_t>(info->count));
        std::iota(order.begin(), order.end(), 0);
        // From the last picture to the first: one that relied on something painted earlier in the
        // sheet would come out different.
        std::reverse(order.begin(), order.end());
        for (int index : order) {
            SpriteSource src;
            ASSERT_TRUE(lazy.find(name, index, src)) << index;
            EXPECT_EQ(read_back(src), cell_of(eager, *info, index)) << "picture " << index;
        }
    }
}

TEST_F(SheetPictures, OnlyThePicturesDrawnAreHeldAndEachIsPaintedOnce) {
    SoftwareTarget target;
    ASSERT_NE(target.renderer(), nullptr) << SDL_GetError();
    SheetTextures sheets(target.renderer());
    const SheetInfo* info = AssetRegistry::get().sheet("tank_sprite_1");
    ASSERT_NE(info, nullptr);
    // Makes sure that the first picture and the last one are different pictures.
    ASSERT_GT(info->count, 3);
    const int k = art_resolution(*info);
    // A picture's texture is 4 pixels wider and higher than its scaled cell. A 10 by 10 cell at
    // resolution 2 would take 24 by 24, or 576 pixels.
    const std::size_t each = static_cast<std::size_t>(info->cell_width * k + 4) *
                             static_cast<std::size_t>(info->cell_height * k + 4);
    EXPECT_EQ(sheets.picture_pixels(), 0u) << "nothing is painted before it is drawn";
    SpriteSource first, again, other;
    ASSERT_TRUE(sheets.find("tank_sprite_1", 0, first));
    ASSERT_TRUE(sheets.find("tank_sprite_1", 0, again));
    EXPECT_EQ(first.texture, again.texture);
    ASSERT_TRUE(sheets.find("tank_sprite_1", info->count - 1, other));
    EXPECT_EQ(sheets.picture_pixels(), 2 * each) << "a texture per picture drawn, not the whole sheet";
    // Indices end at `count - 1`. Asking past that, or for an unknown sheet, gives false.
    EXPECT_FALSE(sheets.find("tank_sprite_1", info->count, other));
    EXPECT_FALSE(sheets.find("no_such_sheet", 0, other));
    // Empties both stores, the painted pictures and their resampled copies.
    sheets.forget_all();
    EXPECT_EQ(sheets.picture_pixels(), 0u);
    EXPECT_EQ(sheets.scaled_pixels(), 0u);
}

TEST_F(SheetPictures, ANewScreenFreesWhatTheLastOneDrew) {
    Engine engine;
    engine.screen() = {320, 180, 160.0f};
    auto picture = [](Engine& e, const char* sheet, int index) {
        GameObject& o = e.create_object("picture");
        o.add_sprite(sheet, index).size = {2.0f, 2.0f};
    };
    engine.scenes().add_part("first", [&](Engine& e) {
        picture(e, "tank_sprite_1", 0);
        picture(e, "tank_sprite_1", 1);
    });
    engine.scenes().add_part("second", [&](Engine& e) { picture(e, "tank_sprite_1", 2); });
    headless::OffscreenRenderer offscreen(320, 180);
    // A reference to the renderer's own store, so each check below sees its state after the latest
    // render.
    const SheetTextures& sheets = offscreen.frame_renderer()->sheets();

    engine.load_scene_now("first");
    offscreen.render(engine);
    const std::size_t first_pictures = sheets.picture_pixels();
    EXPECT_GT(first_pictures, 0u);
    // Each picture is 2 units across, so 36 by 36 pixels on the screen, and the two copies make
    // 2592 pixels.
    EXPECT_EQ(sheets.scaled_pixels(), 2u * 36u * 36u);  // 18 pixels per world unit
    const SDL_Color first_centre = offscreen.pixel(160, 90);

    engine.load_scene_now("second");
    offscreen.render(engine);
    // Half, because the pictures come from one sheet and are equally large: two before, one now.
    EXPECT_EQ(sheets.picture_pixels(), first_pictures / 2) << "only the one picture this screen draws";
    EXPECT_EQ(sheets.scaled_pixels(), 36u * 36u) << "the first screen's resampled copies are gone";

    engine.load_scene_now("first");
    offscreen.render(engine);
    EXPECT_EQ(sheets.picture_pixels(), first_pictures) << "painted again as they were";
    const SDL_Color again = offscreen.pixel(160, 90);
    // `SDL_Color` has no comparison of its own, so the four channels are compared as lists of
    // numbers.
    EXPECT_EQ(std::vector<int>({again.r, again.g, again.b, again.a}),
              std::vector<int>({first_centre.r, first_centre.g, first_centre.b, first_centre.a}));
}

}  // namespace
}  // namespace kb::render
