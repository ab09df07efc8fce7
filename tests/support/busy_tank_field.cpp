/*
 * Builds a fixed, crowded tank screen straight from engine objects, with no game logic behind it.
 * Art is registered first, then the camera is centred on the field, the field's layers are laid,
 * and one set of side buttons is added on top. Positions come from index arithmetic instead of
 * random numbers, so the same arguments give the same picture and the same count.
 */
#include "support/busy_tank_field.h"

#include "kit/ui_art.h"
#include "session/session_art.h"
#include "tank/tank_art.h"

namespace kb::test {

int build_busy_tank_field(Engine& engine, int width, int height, int layers) {
    session::art::register_art();
    tank::art::register_art();
    int sprites = 0;
    float dz = 0.0f;  // the current layer's depth offset
    engine.screen() = {width, height, 96.0f};
    // The field runs from 0 to 26 on both axes, so a camera at 13 with a half height of 13.2
    // leaves a margin of 0.2 above and below.
    engine.camera().half_height = 13.2f;
    engine.camera().position = {13.0f, 13.0f, -10.0f};
    // Captures by reference, so each picture takes the depth of the layer being laid and adds to
    // the count that is returned.
    auto sprite = [&](const char* sheet, int index, Vec3 at, Vec2 size,
                      float rotation = 0.0f) -> GameObject& {
        GameObject& o = engine.create_object("tile");
        o.add_sprite(sheet, index).size = size;
        o.local_position = at;
        o.local_position.z += dz;
        o.local_rotation = rotation;
        ++sprites;
        return o;
    };
    for (int layer = 0; layer < layers; ++layer) {
        // Each layer a little nearer the viewer than the one before.
        dz = -0.01f * static_cast<float>(layer);
        sprite("background_game", 0, {13, 13, 5}, {26, 26});
        // Quarter tiles: bricks, stones, river and snow in bands, as a level might have them.
        for (int r = 0; r < 26; ++r) {
            for (int c = 0; c < 26; ++c) {
                // A repeating pattern of ten kinds. In row 0, column 1 gives 3 (brick), column 2
                // gives 6 (river) and column 3 gives 9 (left open); row 1, column 0 gives 7
                // (snow).
                const int kind = (r * 7 + c * 3) % 10;
                if (kind >= 8)
                    continue;  // open floor
                const int index = kind < 4   ? tank::art::brick_quarter
                                  : kind < 6 ? tank::art::stone_quarter
                                  : kind < 7 ? tank::art::river
                                             : tank::art::snow;
                sprite("tank_sprite_1", index, {c + 0.5f, r + 0.5f, 1}, {1, 1});
            }
        }
        // The positions repeat after 26 steps, so i = 26 lands on the tile of i = 0 again; such
        // overlapping pictures still count.
        for (int i = 0; i < 40; ++i)
            sprite("tank_sprite_1", tank::art::grass_quarter, {(i * 5) % 26 + 0.5f, (i * 11) % 26 + 0.5f, -1},
                   {1, 1});
        for (int i = 0; i < 20; ++i)
            sprite("tank_sprite_1", 5 + i % 3, {(i * 3) % 24 + 1.0f, (i * 7) % 24 + 1.0f, 0}, {0, 0},
                   90.0f * (i % 4));
        for (int i = 0; i < 20; ++i)
            sprite("tank_sprite_1", tank::art::enemy_shell, {(i * 9) % 26 + 0.5f, (i * 5) % 26 + 0.5f, 0},
                   {0.6f, 0.6f});
        for (int i = 0; i < 8; ++i)
            sprite("tank_sprite_element", i, {(i * 3) % 24 + 1.0f, 20.0f, -1}, {0, 0});
        for (int i = 0; i < 6; ++i)
            sprite("tank_sprite_1", 21 + i % 4, {(i * 4) % 24 + 1.0f, 6.0f, -2}, {0, 0});
    }
    // The side panels: a pad, fire, icons and counters, placed for a 1280x720 screen and scaled with it.
    const float k = static_cast<float>(height) / 720.0f;
    const char* labels[] = {"20", "3", "Level 12", "PAUSE"};
    // Two columns of six, the first six on the left, with heights from -250 to 250 in steps of 100
    // before scaling.
    for (int i = 0; i < 12; ++i) {
        GameObject& b = engine.create_object("button");
        b.add_ui({(i < 6 ? -560.0f : 560.0f) * k, (-250.0f + (i % 6) * 100.0f) * k}, {90 * k, 90 * k});
        // The first button of each column (i = 0 and 6) shows fire; the others pick one of four
        // consecutive pictures by i % 4.
        b.add_sprite("ui", i % 6 == 0 ? kit::ui_art::fire : kit::ui_art::arrow_up + i % 4);
        b.add_button();
        if (i < 4) {
            // A child of its button, so its offset of -60 is relative to that button. Labels are
            // not added to the returned count.
            GameObject& t = engine.create_object("text", &b);
            t.add_ui({0, -60 * k}, {120 * k, 40 * k});
            t.add_text(labels[i], static_cast<int>(28 * k));
        }
        ++sprites;
    }
    return sprites;
}

}  // namespace kb::test
