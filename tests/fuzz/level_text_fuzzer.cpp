// A tank level file comes from the level server: any bytes must read into a header and tile groups with
// finite numbers, never a crash.
#include <cmath>
#include <string>

#include "fuzz_target.h"
#include "tank/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    const std::string_view text = kb::fuzz::as_text(data, size);
    const std::size_t hash = text.find('#');
    kb::tank::LevelHeader header = kb::tank::read_level_header(text.substr(0, hash));
    if (header.present) {
        require(!std::isnan(header.speed) && !std::isnan(header.bullet_speed), "header speeds are numbers");
        require(!std::isnan(header.enemy_speed) && !std::isnan(header.enemy_bullet),
                "header enemy speeds are numbers");
    }
    for (const kb::tank::TileGroup& group : kb::tank::read_tile_groups(text)) {
        require(!group.kind.path.empty(), "every group builds some template");
        for (const kb::Vec2& p : group.positions)
            require(std::isfinite(p.x) && std::isfinite(p.y), "tile places are finite");
    }
    return 0;
}
