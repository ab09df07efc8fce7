#include "platform/render/frame_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/advert_card.h"
#include "platform/render/picture_corners.h"
#include "platform/services/ad_network.h"
#include "platform/services/services.h"

namespace kb::render {

namespace {

// Rounds, then clamps before narrowing: 0.5 gives 128, and an overbright 1.2 gives 306, held at
// 255 where a bare cast to eight bits would wrap it to 50.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

SDL_Color to_sdl(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Screen-pixel slack within which a picture's edge counts as lying along a screen axis.
constexpr float kAxisEps = 0.01f;

/// The scale of canvas content: the product of the canvas scales from the element up to the screen.
float canvas_scale(const GameObject& o) {
    float s = 1.0f;
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        // Only the y scale counts, and its sign is dropped, so a mirrored element still gets a
        // positive font size and border. An element at 0.5 under a canvas parent at 2 gives 1.
        if (p->ui())
            s *= std::fabs(p->local_scale.y);
    }
    return s;
}

}  // namespace

FrameRenderer::FrameRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), sheets_(renderer), texts_(renderer) {}

void FrameRenderer::draw(const Engine& engine) {
    const Camera& cam = engine.camera();
    if (engine.scene_name() != drawn_scene_) {
        // A new screen: what the last one drew is freed before this one paints its own.
        drawn_scene_ = engine.scene_name();
        sheets_.forget_all();
        texts_.forget_all();
    }
    sheets_.begin_frame();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // The bars around a letterboxed screen are black; the screen itself is drawn in its own viewport.
    const Viewport vp = engine.viewport();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
    if (!vp.fills_surface()) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // SDL scales the viewport's origin with the render scale, so it is given in screen pixels.
    SDL_RenderSetScale(renderer_, vp.scale, vp.scale);
    const SDL_Rect screen_area{static_cast<int>(std::lround(vp.x / vp.scale)),
                               static_cast<int>(std::lround(vp.y / vp.scale)), vp.screen_width,
                               vp.screen_height};
    SDL_RenderSetViewport(renderer_, &screen_area);
    const SDL_Rect whole{0, 0, vp.screen_width, vp.screen_height};
    SDL_RenderSetClipRect(renderer_, &whole);
    SDL_Color bg = to_sdl(cam.background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, &whole);

    // The camera is affine, so three points give the whole world-to-screen mapping for this frame.
    Affine view;
    view.origin = engine.world_to_screen({0.0f, 0.0f});
    view.ex = engine.world_to_screen({1.0f, 0.0f}) - view.origin;
    view.ey = engine.world_to_screen({0.0f, 1.0f}) - view.origin;
    for (const GameObject* o : engine.world_draw_order())
        draw_world_object(engine, *o, view);
    for (const GameObject* o : engine.canvas_order())
        draw_canvas_object(engine, *o);

    if (const Services* services = engine.services(); services && services->ads && services->ads->showing())
        draw_advert_card(renderer_, texts_, engine.screen(), *services->ads);
}

// Picks the sheet and frame for a sprite. A known animation overrides the sprite's own sheet and
// index; an unknown one is noted in missing_ and the sprite's own are used. The object must have a
// sprite, since it is read unchecked; both drawing methods test that first. Returns false when
// there is no sheet name or the picture cannot be found, and the caller then draws no picture.
bool FrameRenderer::resolve(const GameObject& o, SpriteSource& out) {
    const SpriteRenderer* sr = o.sprite();
    std::string_view sheet = sr->sheet;
    int index = sr->index;
    if (const Animator* a = o.animator(); a && !a->animation.empty()) {
        if (const AnimationInfo* anim = AssetRegistry::get().animation(a->animation)) {
            sheet = anim->sheet;
            index = anim->frame_at(a->time);
        } else {
            missing_.insert("animation:" + a->animation);
        }
    }
    if (sheet.empty())
        return false;
    // The engine has the last word on which sheet is drawn, so the lookup and the missing entry
    // below both use the name it returns.
    sheet = o.engine().drawn_sheet(sheet);
    if (sheets_.find(sheet, index, out))
        return true;
    // missing_ is a set, so a picture that fails in every frame is still recorded once, in a form
    // like "sheet:Tiles#3".
    missing_.insert("sheet:" + std::string(sheet) + "#" + std::to_string(index));
    return false;
}

void FrameRenderer::draw_world_object(const Engine& engine, const GameObject& o, const Affine& view) {
    (void)engine;
    const Vec3 pos = o.position();
    const Vec3 scale = o.world_scale();
    if (const SpriteRenderer* sr = o.sprite(); sr && sr->enabled && sr->color.a > 0.0f) {
        SpriteSource src;
        if (resolve(o, src)) {
            const std::array<Vec2, 4> world = picture_corners(o, src.natural_size);
            SDL_FPoint corners[4];
            for (int i = 0; i < 4; ++i) {
                Vec2 s = view.apply(world[i]);
                corners[i] = {s.x, s.y};
            }
            draw_quad(src, corners, sr->color, sr->flip_x, sr->flip_y);
        }
    }
    if (const LineRenderer* line = o.line(); line && line->enabled)
        draw_line(*line, view);
    if (const TextLabel* label = o.text(); label && label->enabled && !label->text.empty()) {
        Vec2 c = view.apply(pos.xy());
        float px = static_cast<float>(label->font_size) * std::fabs(scale.y);
        SDL_FRect box{c.x, c.y, 0.0f, 0.0f};
        draw_text(*label, px, box);
    }
}

void FrameRenderer::draw_canvas_object(const Engine& engine, const GameObject& o) {
    Engine::ScreenRect r = engine.screen_rect(o);
    // The engine gives a centre and SDL wants the top left corner: centre 100 with width 40 starts
    // at 80. canvas_text_rect builds the same box and must be changed together with this one.
    SDL_FRect box{r.centre.x - r.size.x / 2.0f, r.centre.y - r.size.y / 2.0f, r.size.x, r.size.y};
    if (const SpriteRenderer* sr = o.sprite(); sr && sr->enabled && sr->color.a > 0.0f) {
        SpriteSource src;
        if (sr->sheet.empty() && !o.animator()) {
            // A picture without a sheet is a plain coloured panel.
            SDL_Color c = to_sdl(sr->color);
            // Needed for the panel's alpha to count, as the frame starts with blending off.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &box);
        } else if (sr->slice > 0.0f && resolve(o, src)) {
            // The border thickness is scaled like the element's text, so frame and label grow
            // together.
            draw_nine_slice(src, box, sr->slice, sr->slice_pixels * canvas_scale(o), sr->color);
        } else if (resolve(o, src)) {
            // Screen y grows downwards, so box.y is the top edge; the corner order is the one
            // draw_quad expects.
            const SDL_FPoint corners[4] = {{box.x, box.y},
                                           {box.x + box.w, box.y},
                                           {box.x + box.w, box.y + box.h},
                                           {box.x, box.y + box.h}};
            draw_quad(src, corners, sr->color, sr->flip_x, sr->flip_y);
        }
    }
    // Comes after the picture, so a label sits on top of its own panel.
    if (const TextLabel* label = o.text(); label && label->enabled && !label->text.empty())
        draw_text(*label, static_cast<float>(label->font_size) * canvas_scale(o), box);
}

// Draws a picture on four corners given as top left, top right, bottom right, bottom left. It
// tries a resampled copy when prescaling is on, then a plain copy for upright rectangles, and uses
// two textured triangles for the rest. A false result from draw_prescaled means nothing was drawn
// yet, so falling through never draws twice.
void FrameRenderer::draw_quad(const SpriteSource& src, const SDL_FPoint c[4], Color colour, bool flip_x,
                              bool flip_y) {
    const SDL_Color tint = to_sdl(colour);
    if (prescale_ && draw_prescaled(src, c, tint, flip_x, flip_y))
        return;
    // The exact comparisons are deliberate: the slightest tilt must go to the triangles. The
    // strict less-than tests also send corners mirrored by a negative scale there, as a plain copy
    // cannot mirror.
    const bool axis_aligned = c[0].y == c[1].y && c[1].x == c[2].x && c[0].x < c[1].x && c[1].y < c[2].y;
    if (axis_aligned && !flip_x && !flip_y) {
        // The common case (no rotation, no mirror): a plain scaled copy, the fastest path of every renderer.
        SDL_SetTextureColorMod(src.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(src.texture, tint.a);
        SDL_FRect dst{c[0].x, c[0].y, c[1].x - c[0].x, c[2].y - c[1].y};
        SDL_RenderCopyF(renderer_, src.texture, &src.source, &dst);
        return;
    }
    int tw = 1, th = 1;
    SDL_QueryTexture(src.texture, nullptr, nullptr, &tw, &th);
    // Geometry takes texture coordinates as fractions of the whole texture: a cell at x 66, 64
    // wide, in a 256 wide texture runs from about 0.258 to 0.508.
    float u0 = static_cast<float>(src.source.x) / tw,
          u1 = static_cast<float>(src.source.x + src.source.w) / tw;
    float v0 = static_cast<float>(src.source.y) / th,
          v1 = static_cast<float>(src.source.y + src.source.h) / th;
    // Swapping the coordinates mirrors the picture while the corners stay where they are.
    if (flip_x)
        std::swap(u0, u1);
    if (flip_y)
        std::swap(v0, v1);
    // The tint travels in the vertices here, so the texture's own modulation is left neutral.
    SDL_SetTextureColorMod(src.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(src.texture, 255);
    const SDL_Vertex v[4] = {
        {c[0], tint, {u0, v0}}, {c[1], tint, {u1, v0}}, {c[2], tint, {u1, v1}}, {c[3], tint, {u0, v1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, src.texture, v, 4, indices, 6);
}

void FrameRenderer::draw_nine_slice(const SpriteSource& src, const SDL_FRect& box, float slice, float border,
                                    Color colour) {
    // Source cuts (texture pixels) and screen cuts (whole pixels, so the edges stay crisp) of the three
    // columns and rows.
    const float share = std::min(slice, 0.5f);
    const int sx[4] = {src.source.x, src.source.x + static_cast<int>(std::lround(src.source.w * share)),
                       src.source.x + src.source.w - static_cast<int>(std::lround(src.source.w * share)),
                       src.source.x + src.source.w};
    const int sy[4] = {src.source.y, src.source.y + static_cast<int>(std::lround(src.source.h * share)),
                       src.source.y + src.source.h - static_cast<int>(std::lround(src.source.h * share)),
                       src.source.y + src.source.h};
    // The border never exceeds half the box: 16 pixels in a 20 pixel wide box becomes 10, which
    // leaves no middle column. A negative border counts as zero.
    const float d = std::max(0.0f, std::min({border, box.w / 2.0f, box.h / 2.0f}));
    const float x0 = std::round(box.x), y0 = std::round(box.y);
    const float x3 = std::round(box.x + box.w), y3 = std::round(box.y + box.h);
    // Cuts are measured inwards from the rounded outer edges. A box from 10.4 to 30.7 with a
    // border of 4.6 gives 10, 15, 26 and 31.
    const float dx[4] = {x0, x0 + std::round(d), x3 - std::round(d), x3};
    const float dy[4] = {y0, y0 + std::round(d), y3 - std::round(d), y3};
    const SDL_Color tint = to_sdl(colour);
    SDL_SetTextureColorMod(src.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(src.texture, tint.a);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const SDL_Rect from{sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]};
            const SDL_FRect to{dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]};
            // Empty slices are skipped. Rounding can even make one negative: a 33 pixel source at
            // share 0.5 is cut at 17 and 16, a middle of -1.
            if (from.w > 0 && from.h > 0 && to.w > 0.0f && to.h > 0.0f)
                SDL_RenderCopyF(renderer_, src.texture, &from, &to);
        }
    }
}

bool FrameRenderer::draw_prescaled(const SpriteSource& src, const SDL_FPoint c[4], SDL_Color tint,
                                   bool flip_x, bool flip_y) {
    // Corners are the picture's top left, top right, bottom right, bottom left; a mirror swaps them.
    SDL_FPoint p0 = c[0], p1 = c[1], p3 = c[3];
    if (flip_x) {
        p0 = c[1];
        p1 = c[0];
        p3 = c[2];
    }
    if (flip_y) {
        const SDL_FPoint q0 = p0, q1 = p1;
        p0 = p3;
        p3 = q0;
        p1 = {p0.x + (q1.x - q0.x), p0.y + (q1.y - q0.y)};
    }
    float ux = p1.x - p0.x, uy = p1.y - p0.y, vx = p3.x - p0.x, vy = p3.y - p0.y;
    // Turned by other than quarter turns (a camera shake): the picture is drawn as if turned back to the
    // nearest quarter turn about its centre, and that rest of the turn is applied when it is copied.
    const float cx = p0.x + (ux + vx) / 2.0f, cy = p0.y + (uy + vy) / 2.0f;
    float rest = 0.0f;  // radians, on the screen (y down)
    if (std::fabs(uy) >= kAxisEps && std::fabs(ux) >= kAxisEps) {
        const float angle = std::atan2(uy, ux);
        const float quarter = 1.57079632679f;
        rest = angle - std::round(angle / quarter) * quarter;
        const float cr = std::cos(-rest), sr = std::sin(-rest);
        auto back = [&](float& x, float& y) {
            const float bx = x * cr - y * sr, by = x * sr + y * cr;
            x = bx;
            y = by;
        };
        back(ux, uy);
        back(vx, vy);
        p0 = {cx - (ux + vx) / 2.0f, cy - (uy + vy) / 2.0f};
        p1 = {p0.x + ux, p0.y + uy};
        p3 = {p0.x + vx, p0.y + vy};
    }
    Orientation o;
    if (std::fabs(uy) < kAxisEps && std::fabs(vx) < kAxisEps) {
        o = {false, ux < 0.0f, vy < 0.0f};
    } else if (std::fabs(ux) < kAxisEps && std::fabs(vy) < kAxisEps) {
        o = {true, uy < 0.0f, vx < 0.0f};
    } else {
        return false;  // skewed: the general path draws it
    }
    // Edges are rounded, not the size, so neighbouring tiles meet without gaps.
    const float xs[3] = {p0.x, p1.x, p3.x}, ys[3] = {p0.y, p1.y, p3.y};
    const float min_x = std::min({xs[0], xs[1], xs[2], xs[0] + ux + vx});
    const float max_x = std::max({xs[0], xs[1], xs[2], xs[0] + ux + vx});
    const float min_y = std::min({ys[0], ys[1], ys[2], ys[0] + uy + vy});
    const float max_y = std::max({ys[0], ys[1], ys[2], ys[0] + uy + vy});
    const int x0 = static_cast<int>(std::lround(min_x)), x1 = static_cast<int>(std::lround(max_x));
    const int y0 = static_cast<int>(std::lround(min_y)), y1 = static_cast<int>(std::lround(max_y));
    if (x1 <= x0 || y1 <= y0)
        return true;  // smaller than a pixel
    SDL_Texture* t = sheets_.scaled(src, x1 - x0, y1 - y0, o);
    if (!t)
        return false;
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    if (rest == 0.0f) {
        const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
        return true;
    }
    draw_turned_pieces(t, {x0, y0, x1 - x0, y1 - y0}, {cx, cy}, rest);
    return true;
}

void FrameRenderer::draw_turned_pieces(SDL_Texture* t, const SDL_Rect& unturned, SDL_FPoint centre,
                                       float turn) {
    // Unturned copies are several times faster than turned ones on the software renderer. A piece small
    // enough that the turn moves its corners by under a pixel is copied unturned to where the turn takes
    // its centre; pieces meet without gaps (where rounding parts them by a pixel they overlap instead).
    constexpr float kMostShift = 0.6f;  // pixels a piece's corner may lie off its turned place
    // A piece's corner lies half its diagonal from its centre and moves by that times the turn (radians).
    const float most_side = kMostShift * 1.41421356f / std::max(std::fabs(turn), 1e-6f);
    auto pieces = [&](int side) {
        return std::clamp(static_cast<int>(std::ceil(static_cast<float>(side) / most_side)), 1, side);
    };
    const int across = pieces(unturned.w), down = pieces(unturned.h);
    const float cr = std::cos(turn), sr = std::sin(turn);
    const float mx = static_cast<float>(unturned.x) + static_cast<float>(unturned.w) / 2.0f;
    const float my = static_cast<float>(unturned.y) + static_cast<float>(unturned.h) / 2.0f;
    for (int j = 0; j < down; ++j) {
        const int py = unturned.h * j / down, ph = unturned.h * (j + 1) / down - py;
        for (int i = 0; i < across; ++i) {
            const int px = unturned.w * i / across, pw = unturned.w * (i + 1) / across - px;
            // The piece's centre relative to the picture's centre, turned.
            const float dx = static_cast<float>(unturned.x + px) + static_cast<float>(pw) / 2.0f - mx;
            const float dy = static_cast<float>(unturned.y + py) + static_cast<float>(ph) / 2.0f - my;
            const float tx = centre.x + dx * cr - dy * sr, ty = centre.y + dx * sr + dy * cr;
            const SDL_Rect from{px, py, pw, ph};
            const SDL_Rect to{static_cast<int>(std::lround(tx - static_cast<float>(pw) / 2.0f)),
                              static_cast<int>(std::lround(ty - static_cast<float>(ph) / 2.0f)), pw, ph};
            SDL_RenderCopy(renderer_, t, &from, &to);
        }
    }
}

const TextCache::Text* FrameRenderer::place_text(const TextLabel& label, float pixel_size,
                                                 const SDL_FRect& box, SDL_FRect& where) {
    int px = static_cast<int>(std::lround(pixel_size));
    // The texture is looked up by text, size and alignment; colour is not part of the request and
    // is applied in draw_text.
    const TextCache::Text* t = texts_.get(label.text, px, label.halign);
    if (!t)
        return nullptr;
    // A text too large for its box is drawn smaller until it fits (a world label has no box). The label
    // keeps its own font size; only the drawing shrinks.
    constexpr int kSmallest = 6;
    // Text is measured again after each step because its width need not shrink exactly with the
    // font size. After four tries, or at the smallest size, it is used even if it still overflows.
    for (int tries = 0; tries < 4 && box.w > 0.0f && box.h > 0.0f && px > kSmallest; ++tries) {
        const float fit =
            std::min(box.w / static_cast<float>(t->width), box.h / static_cast<float>(t->height));
        if (fit >= 1.0f)
            break;
        // Text 200 wide in a box 150 wide at size 40 has a fit of 0.75 and goes to 30. The px - 1
        // limit guarantees progress even if float rounding brings the product back to px.
        px =
            std::max(kSmallest, std::min(px - 1, static_cast<int>(std::floor(static_cast<float>(px) * fit))));
        const TextCache::Text* smaller = texts_.get(label.text, px, label.halign);
        // The last size that worked is kept.
        if (!smaller)
            break;
        t = smaller;
    }
    // Text 40 wide centred in a box at 10 of width 100 starts at 40. The result is rounded to
    // whole pixels below so the glyphs are not smeared between two.
    float x = label.halign == HAlign::left    ? box.x
              : label.halign == HAlign::right ? box.x + box.w - t->width
                                              : box.x + (box.w - t->width) / 2.0f;
    float y = label.valign == VAlign::top      ? box.y
              : label.valign == VAlign::bottom ? box.y + box.h - t->height
                                               : box.y + (box.h - t->height) / 2.0f;
    where = {std::round(x), std::round(y), static_cast<float>(t->width), static_cast<float>(t->height)};
    return t;
}

void FrameRenderer::draw_text(const TextLabel& label, float pixel_size, const SDL_FRect& box) {
    SDL_FRect dst;
    const TextCache::Text* t = place_text(label, pixel_size, box, dst);
    if (!t)
        return;
    SDL_Color c = to_sdl(label.color);
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

// Repeats the label test, box and font size of draw_canvas_object, then runs the same placement
// without drawing, so shrinking and alignment are included.
std::optional<SDL_FRect> FrameRenderer::canvas_text_rect(const Engine& engine, const GameObject& o) {
    const TextLabel* label = o.text();
    if (!label || !label->enabled || label->text.empty())
        return std::nullopt;
    const Engine::ScreenRect r = engine.screen_rect(o);
    const SDL_FRect box{r.centre.x - r.size.x / 2.0f, r.centre.y - r.size.y / 2.0f, r.size.x, r.size.y};
    SDL_FRect where;
    if (!place_text(*label, static_cast<float>(label->font_size) * canvas_scale(o), box, where))
        return std::nullopt;
    return where;
}

// Turns each segment into its own rectangle and sends them all in one geometry call.
void FrameRenderer::draw_line(const LineRenderer& line, const Affine& view) {
    if (line.points.size() < 2 || line.color.a <= 0.0f)
        return;
    const SDL_Color tint = to_sdl(line.color);
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
        Vec2 a = line.points[i], b = line.points[i + 1];
        Vec2 dir = (b - a).normalized();
        // Two equal points in a row give no direction to widen, so that segment is left out.
        if (dir.x == 0.0f && dir.y == 0.0f)
            continue;
        // Half the width at right angles to the segment: direction (1, 0) with width 0.2 gives (0,
        // 0.1). The width is in world units, since the corners go through the camera afterwards.
        Vec2 n{-dir.y * line.width / 2.0f, dir.x * line.width / 2.0f};
        const Vec2 quad[4] = {a + n, b + n, b - n, a - n};
        // Counted from the vertices really added, not from i, because skipped segments add none.
        // The third rectangle starts at 8 and uses 8, 9, 10 and 8, 10, 11.
        int base = static_cast<int>(verts.size());
        for (const Vec2& q : quad) {
            Vec2 s = view.apply(q);
            verts.push_back({{s.x, s.y}, tint, {0.0f, 0.0f}});
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(base + k);
    }
    if (!verts.empty())
        SDL_RenderGeometry(renderer_, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

}  // namespace kb::render
