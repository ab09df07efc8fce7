#include "kit/field_fit.h"

#include <algorithm>
#include <cmath>

#include "kit/board.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace kb::kit {

namespace {

/// True when the element or a parent sits on the board layer.
bool on_board_layer(const GameObject& o) {
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        if (p->ui() && p->ui()->layer >= kBoardLayer)
            return true;
    }
    return false;
}

bool draws(const GameObject& o) {
    if (const SpriteRenderer* s = o.sprite();
        s && s->enabled && s->color.a > 0.0f && (!s->sheet.empty() || o.animator()))
        return true;
    // A label counts even while blank: a counter is filled in after the layout.
    const TextLabel* t = o.text();
    return t && t->enabled && t->color.a > 0.0f;
}

/// Where the field's top left corner may go at `pixels_per_unit`: the free spot nearest `want`, if any.
struct Spot {
    bool found = false;
    float x = 0.0f, y = 0.0f;
};

Spot nearest_free_spot(float screen_w, float screen_h, float fw, float fh, Vec2 want,
                       const std::vector<PixelRect>& controls) {
    // The nearest free spot lies at `want` or on an edge of the free region, whose edges run along the
    // screen's sides and the controls' sides; so these coordinates are the only ones to try.
    std::vector<float> xs{want.x, 0.0f, screen_w - fw};
    std::vector<float> ys{want.y, 0.0f, screen_h - fh};
    for (const PixelRect& r : controls) {
        xs.push_back(r.x + r.w);
        xs.push_back(r.x - fw);
        ys.push_back(r.y + r.h);
        ys.push_back(r.y - fh);
    }
    Spot best;
    float best_distance = 0.0f;
    constexpr float kEdge = 0.01f;  // rounding slack at the screen's sides
    for (float x : xs) {
        if (x < -kEdge || x + fw > screen_w + kEdge)
            continue;
        for (float y : ys) {
            if (y < -kEdge || y + fh > screen_h + kEdge)
                continue;
            const PixelRect spot{x, y, fw, fh};
            if (std::any_of(controls.begin(), controls.end(),
                            [&](const PixelRect& r) { return spot.meets(r, 0.0f); }))
                continue;
            const float distance = (x - want.x) * (x - want.x) + (y - want.y) * (y - want.y);
            if (!best.found || distance < best_distance) {
                best = {true, x, y};
                best_distance = distance;
            }
        }
    }
    return best;
}

}  // namespace

std::vector<PixelRect> control_rects(const Engine& engine) {
    const float sw = static_cast<float>(engine.screen().width);
    const float sh = static_cast<float>(engine.screen().height);
    std::vector<PixelRect> out;
    for (GameObject* o : engine.canvas_order()) {
        if (!o->active_in_hierarchy() || !draws(*o) || on_board_layer(*o))
            continue;
        const Engine::ScreenRect r = engine.screen_rect(*o);
        if (r.size.x >= sw && r.size.y >= sh)
            continue;  // a backdrop
        out.push_back({r.centre.x - r.size.x / 2.0f, r.centre.y - r.size.y / 2.0f, r.size.x, r.size.y});
    }
    return out;
}

PixelRect field_rect(const Engine& engine, const Camera& camera, const FieldBounds& field) {
    const Vec2 a = camera.world_to_screen(field.low, engine.screen());
    const Vec2 b = camera.world_to_screen(field.high, engine.screen());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool fit_field(Engine& engine, const Camera& rule, const FieldBounds& field,
               const std::vector<PixelRect>& controls) {
    const float sw = static_cast<float>(engine.screen().width);
    const float sh = static_cast<float>(engine.screen().height);
    const Vec2 size = field.high - field.low;
    const float most = 0.5f * sh / rule.half_height;  // pixels per world unit as the rule shows it
    const PixelRect wanted = field_rect(engine, rule, field);
    const Vec2 centre{wanted.x + 0.5f * wanted.w, wanted.y + 0.5f * wanted.h};
    auto spot_at = [&](float ppu) {
        const float fw = size.x * ppu;
        const float fh = size.y * ppu;
        return nearest_free_spot(sw, sh, fw, fh, {centre.x - 0.5f * fw, centre.y - 0.5f * fh}, controls);
    };

    // A field that fits somewhere still fits there when smaller, so the largest size is found by halving,
    // down to a quarter of the rule's size: smaller than that the field is too small to play on, and the
    // rule's view (controls over the field) serves the player better.
    constexpr float kSmallest = 0.25f;
    float ppu = most;
    Spot spot = spot_at(ppu);
    if (!spot.found && spot_at(kSmallest * most).found) {
        float lo = kSmallest * most;
        float hi = most;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            if (spot_at(mid).found)
                lo = mid;
            else
                hi = mid;
        }
        ppu = lo;
        spot = spot_at(ppu);
    }
    Camera& camera = engine.camera();
    if (!spot.found || ppu <= 0.0f) {
        camera.half_height = rule.half_height;
        camera.position = rule.position;
        return false;
    }
    camera.half_height = 0.5f * sh / ppu;
    const Vec2 field_centre = (field.low + field.high) * 0.5f;
    const float x = spot.x + 0.5f * size.x * ppu;
    const float y = spot.y + 0.5f * size.y * ppu;
    camera.position.x = field_centre.x + (0.5f * sw - x) / ppu;
    camera.position.y = field_centre.y - (0.5f * sh - y) / ppu;
    return true;
}

bool fit_field(Engine& engine, const Camera& rule, const FieldBounds& field) {
    return fit_field(engine, rule, field, control_rects(engine));
}

}  // namespace kb::kit
