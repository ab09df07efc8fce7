#include "platform/render/frame_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/advert_card.h"
#include "platform/services/ad_network.h"
#include "platform/services/services.h"

namespace kb::render {

namespace {

Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

SDL_Color to_sdl(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

/// The scale of canvas content: the product of the canvas scales from the element up to the screen.
float canvas_scale(const GameObject& o) {
    float s = 1.0f;
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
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
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Color bg = to_sdl(cam.background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);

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

bool FrameRenderer::resolve(const GameObject& o, SpriteSource& out) {
    const SpriteRenderer* sr = o.sprite();
    std::string_view sheet = sr->sheet;
    int index = sr->index;
    if (const Animator* a = o.animator(); a && !a->animation.empty()) {
        if (const AnimationInfo* anim = Manifest::get().animation(a->animation)) {
            sheet = anim->sheet;
            index = anim->frame_at(a->time);
        } else {
            missing_.insert("animation:" + a->animation);
        }
    }
    if (sheet.empty())
        return false;
    if (sheets_.find(sheet, index, out))
        return true;
    missing_.insert("sheet:" + std::string(sheet) + "#" + std::to_string(index));
    return false;
}

void FrameRenderer::draw_world_object(const Engine& engine, const GameObject& o, const Affine& view) {
    (void)engine;
    const Vec3 pos = o.position();
    const Vec3 scale = o.world_scale();
    const float rot = o.rotation();
    if (const SpriteRenderer* sr = o.sprite(); sr && sr->enabled && sr->color.a > 0.0f) {
        SpriteSource src;
        if (resolve(o, src)) {
            Vec2 size = (sr->size.x != 0.0f || sr->size.y != 0.0f) ? sr->size : src.natural_size;
            Vec2 half{size.x * scale.x / 2.0f, size.y * scale.y / 2.0f};
            // Corners top left, top right, bottom right, bottom left of the picture in the world.
            const Vec2 local[4] = {
                {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}, {-half.x, -half.y}};
            SDL_FPoint corners[4];
            for (int i = 0; i < 4; ++i) {
                Vec2 s = view.apply(pos.xy() + rotate_degrees(local[i], rot));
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
    SDL_FRect box{r.centre.x - r.size.x / 2.0f, r.centre.y - r.size.y / 2.0f, r.size.x, r.size.y};
    if (const SpriteRenderer* sr = o.sprite(); sr && sr->enabled && sr->color.a > 0.0f) {
        SpriteSource src;
        if (sr->sheet.empty() && !o.animator()) {
            // A picture without a sheet is a plain coloured panel.
            SDL_Color c = to_sdl(sr->color);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &box);
        } else if (resolve(o, src)) {
            const SDL_FPoint corners[4] = {{box.x, box.y},
                                           {box.x + box.w, box.y},
                                           {box.x + box.w, box.y + box.h},
                                           {box.x, box.y + box.h}};
            draw_quad(src, corners, sr->color, sr->flip_x, sr->flip_y);
        }
    }
    if (const TextLabel* label = o.text(); label && label->enabled && !label->text.empty())
        draw_text(*label, static_cast<float>(label->font_size) * canvas_scale(o), box);
}

void FrameRenderer::draw_quad(const SpriteSource& src, const SDL_FPoint c[4], Color colour, bool flip_x,
                              bool flip_y) {
    const SDL_Color tint = to_sdl(colour);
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
    float u0 = static_cast<float>(src.source.x) / tw,
          u1 = static_cast<float>(src.source.x + src.source.w) / tw;
    float v0 = static_cast<float>(src.source.y) / th,
          v1 = static_cast<float>(src.source.y + src.source.h) / th;
    if (flip_x)
        std::swap(u0, u1);
    if (flip_y)
        std::swap(v0, v1);
    SDL_SetTextureColorMod(src.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(src.texture, 255);
    const SDL_Vertex v[4] = {
        {c[0], tint, {u0, v0}}, {c[1], tint, {u1, v0}}, {c[2], tint, {u1, v1}}, {c[3], tint, {u0, v1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, src.texture, v, 4, indices, 6);
}

void FrameRenderer::draw_text(const TextLabel& label, float pixel_size, const SDL_FRect& box) {
    const int px = static_cast<int>(std::lround(pixel_size));
    const TextCache::Text* t = texts_.get(label.text, px, label.halign);
    if (!t)
        return;
    float x = label.halign == HAlign::left    ? box.x
              : label.halign == HAlign::right ? box.x + box.w - t->width
                                              : box.x + (box.w - t->width) / 2.0f;
    float y = label.valign == VAlign::top      ? box.y
              : label.valign == VAlign::bottom ? box.y + box.h - t->height
                                               : box.y + (box.h - t->height) / 2.0f;
    SDL_Color c = to_sdl(label.color);
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(t->width), static_cast<float>(t->height)};
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

void FrameRenderer::draw_line(const LineRenderer& line, const Affine& view) {
    if (line.points.size() < 2 || line.color.a <= 0.0f)
        return;
    const SDL_Color tint = to_sdl(line.color);
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
        Vec2 a = line.points[i], b = line.points[i + 1];
        Vec2 dir = (b - a).normalized();
        if (dir.x == 0.0f && dir.y == 0.0f)
            continue;
        Vec2 n{-dir.y * line.width / 2.0f, dir.x * line.width / 2.0f};
        const Vec2 quad[4] = {a + n, b + n, b - n, a - n};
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
