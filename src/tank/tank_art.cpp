/*
 * Describes the tank game's pictures, animations and music to the asset registry. Each sheet entry
 * pairs a name list with a paint function that draws a picture from its number, so the list order,
 * the constants in the header and the cases of the paint function must agree. The animations then
 * refer to pictures of the tank sheet by number.
 */
#include "tank/tank_art.h"

#include <string>

#include "platform/render/asset_registry.h"
#include "tank/tank_pictures.h"

namespace kb::tank::art {

void register_art() {
    render::AssetRegistry& r = render::AssetRegistry::get();
    // One string for the sheet and its animations, so they cannot name different sheets.
    const std::string tanks(tank_sheet);
    // A picture spans 2 world units: one field tile.
    r.add_sheet({tanks,
                 32,
                 32,
                 16.0f,
                 40,
                 8,
                 paint::tank_picture,
                 {"player tank",
                  "player tank 1 star",
                  "player tank 2 stars",
                  "player tank 3 stars",
                  "player shell",
                  "enemy tank kind 1",
                  "enemy tank kind 2",
                  "enemy tank kind 3",
                  "enemy shell",
                  "brick",
                  "arrival flash 1",
                  "arrival flash 2",
                  "arrival flash 3",
                  "stone",
                  "grass",
                  "snow",
                  "river 1",
                  "river 2",
                  "brick quarter",
                  "stone quarter",
                  "grass quarter",
                  "explosion 1",
                  "explosion 2",
                  "explosion 3",
                  "explosion 4",
                  "shield 1",
                  "shield 2",
                  "spark",
                  "river 3",
                  "castle brick as stone",
                  "castle brick",
                  "floor",
                  "wall",
                  "gun badge",
                  "eagle",
                  "eagle destroyed",
                  "life icon",
                  "enemy icon",
                  "level icon",
                  "star icon"}});
    // Position in this list is the picture number: the boat comes last, as 8, the number
    // `make_boat` sets on its sprite.
    r.add_sheet(
        {std::string(element_sheet),
         32,
         32,
         16.0f,
         9,
         9,
         paint::tank_element_picture,
         {"shield", "freeze", "shovel", "star", "mine", "extra life", "gun", "boat power-up", "boat"}});

    // The four frames must stay consecutive, since they are counted up from `explosion_first`: 21,
    // 22, 23, 24.
    r.add_animation({"tank_explosion",
                     tanks,
                     {explosion_first, explosion_first + 1, explosion_first + 2, explosion_first + 3},
                     6.67f,
                     false});
    r.add_animation(
        {"tank_arrival", tanks, {arrival_first, arrival_first + 1, arrival_first + 2}, 6.67f, true});
    r.add_animation({"tank_shield", tanks, {shield_a, shield_b}, 5.0f, true});
    // The water's third frame is 28, not 18, which is the brick quarter; counting up from `river`
    // as the other animations do would flash a brick.
    r.add_animation({"river_flow", tanks, {river, river + 1, 28}, 2.0f, true});
    // A march in minor, its bass buzzing like tracks.
    r.add_music(
        {"Music/tank", 120.0f, {0, -4, 3, -2}, true, 0.6f, 0.5f, {1, 1, 0, 1, 2, 0, 1, 0}, 23u, 0.5f});
}

}  // namespace kb::tank::art
