#pragma once

#include <optional>
#include <set>
#include <string>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/render/sheet_textures.h"
#include "platform/render/text_cache.h"

namespace kb::render {

/// Draws an engine's frame with one SDL renderer: the world through the camera in depth order (a smaller z
/// is nearer the viewer and drawn later), then the canvas on top in its hierarchy order, then the advert
/// card when the ad network shows one. The window and the offscreen renderer both draw with it.
class FrameRenderer {
  public:
    explicit FrameRenderer(SDL_Renderer* renderer);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    /// Clears the target and draws the whole frame at the engine's screen size (pixels), placed on the
    /// target as the engine's viewport says (black bars where the shapes differ).
    void draw(const Engine& engine);

    /// Draws pictures from copies resampled to their exact screen size (for the software renderer, where
    /// unscaled copies are several times faster than scaled ones and the resampling is smoother).
    void set_prescale(bool prescale) {
        prescale_ = prescale;
        sheets_.set_readable(prescale);
    }

    /// Where the text of a canvas element is drawn, in screen pixels (origin top left); nothing when it
    /// draws no text.
    std::optional<SDL_FRect> canvas_text_rect(const Engine& engine, const GameObject& o);

    /// Names asked for that the asset registry does not have ("sheet:Name", "animation:Name"), for the log.
    const std::set<std::string>& missing() const { return missing_; }

    SheetTextures& sheets() { return sheets_; }
    TextCache& texts() { return texts_; }

  private:
    struct Affine {
        Vec2 origin, ex, ey;  // screen position of world (0, 0) and of the unit steps
        Vec2 apply(Vec2 w) const { return origin + ex * w.x + ey * w.y; }
    };
    void draw_world_object(const Engine& engine, const GameObject& o, const Affine& view);
    void draw_canvas_object(const Engine& engine, const GameObject& o);
    void draw_quad(const SpriteSource& src, const SDL_FPoint corners[4], Color colour, bool flip_x,
                   bool flip_y);
    /// The picture in nine slices over `box`, its border `border` screen pixels thick.
    void draw_nine_slice(const SpriteSource& src, const SDL_FRect& box, float slice, float border,
                         Color colour);
    bool draw_prescaled(const SpriteSource& src, const SDL_FPoint corners[4], SDL_Color tint, bool flip_x,
                        bool flip_y);
    /// Copies the prescaled picture `t`, which fills `unturned` on the screen, turned by `turn` radians
    /// about `centre` (the picture's centre on the screen), in pieces copied unturned.
    void draw_turned_pieces(SDL_Texture* t, const SDL_Rect& unturned, SDL_FPoint centre, float turn);
    void draw_text(const TextLabel& label, float pixel_size, const SDL_FRect& box);
    /// The text texture for a label and where it goes in `box`; null when nothing is drawn.
    const TextCache::Text* place_text(const TextLabel& label, float pixel_size, const SDL_FRect& box,
                                      SDL_FRect& where);
    void draw_line(const LineRenderer& line, const Affine& view);
    bool resolve(const GameObject& o, SpriteSource& out);

    SDL_Renderer* renderer_;
    SheetTextures sheets_;
    TextCache texts_;
    std::set<std::string> missing_;
    std::string drawn_scene_;  ///< the scene the last frame drew
    bool prescale_ = false;
};

}  // namespace kb::render
