/*
 * Finds where a world object's picture lies and how large it naturally is, from the object's
 * sprite, animator and transform.
 */
#include "platform/render/picture_corners.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/asset_registry.h"

namespace kb::render {

std::array<Vec2, 4> picture_corners(const GameObject& o, Vec2 natural_size) {
    const SpriteRenderer* sr = o.sprite();
    // One nonzero component is enough for the sprite's size to win whole: (2, 0) gives a flat
    // picture, not the natural height.
    const Vec2 size = sr && (sr->size.x != 0.0f || sr->size.y != 0.0f) ? sr->size : natural_size;
    const Vec3 scale = o.world_scale();
    // Scaling comes before turning, so it follows the picture's own axes: size (2, 1) at scale (3,
    // 1) gives half (3, 0.5).
    const Vec2 half{size.x * scale.x / 2.0f, size.y * scale.y / 2.0f};
    const Vec2 at = o.position().xy();
    const float rot = o.rotation();
    return {at + rotate_degrees({-half.x, half.y}, rot), at + rotate_degrees({half.x, half.y}, rot),
            at + rotate_degrees({half.x, -half.y}, rot), at + rotate_degrees({-half.x, -half.y}, rot)};
}

std::optional<Vec2> natural_picture_size(const GameObject& o) {
    const SpriteRenderer* sr = o.sprite();
    if (sr == nullptr)
        return std::nullopt;
    std::string_view sheet = sr->sheet;
    if (const Animator* a = o.animator(); a && !a->animation.empty()) {
        // An unregistered animation leaves the sprite's own sheet in use, as in the renderer's
        // resolve.
        if (const AnimationInfo* anim = AssetRegistry::get().animation(a->animation))
            sheet = anim->sheet;
    }
    const SheetInfo* info = AssetRegistry::get().sheet(o.engine().drawn_sheet(sheet));
    if (info == nullptr)
        return std::nullopt;
    return info->natural_size();
}

}  // namespace kb::render
