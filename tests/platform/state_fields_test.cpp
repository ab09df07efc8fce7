// State dumps from a field list: each item's key is its last identifier, values convert as the dump needs.
#include "platform/core/state_fields.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(StateFields, EachItemIsKeyedByItsLastIdentifier) {
    struct Case {
        const char* items;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"rows", {"rows"}},
        {"rows, cols,index", {"rows", "cols", "index"}},
        {"walker.move_up, chooser.yy_tore", {"move_up", "yy_tore"}},
        {"session::name_or_null(go_col), shown(gameOver)", {"go_col", "gameOver"}},
        {"advert_state(_rewardedAd), owner->field_2", {"_rewardedAd", "field_2"}},
        {"point(root) , text( level_txt )", {"root", "level_txt"}},
        {"as<std::vector<int>>(grid), last", {"grid", "last"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state::keys_of(c.items), c.keys) << c.items;
}

TEST(StateFields, TheMacroWritesFieldsUnderTheirNames) {
    struct Walker {
        bool move_up = true;
    };
    const int rows = 10;
    const float speed = 0.1f;
    const std::string kind_game = "tank";
    const std::vector<int> buttons = {1, 2};
    const Vec2 shooting_position{1.5f, -2.0f};
    const Vec3 pos_pre{1.0f, 2.0f, 3.0f};
    const Walker walker;
    auto twice = [](int v) { return nlohmann::json(2 * v); };
    nlohmann::json out = nlohmann::json::object();
    KB_STATE_FIELDS(out, rows, speed, kind_game, buttons, shooting_position, pos_pre, walker.move_up,
                    twice(rows));
    const nlohmann::json expected = {
        {"rows", 20},  // the last item of the same key wins, as a second write would
        {"speed", speed},
        {"kind_game", "tank"},
        {"buttons", {1, 2}},
        {"shooting_position", {1.5f, -2.0f}},
        {"pos_pre", {1.0f, 2.0f, 3.0f}},
        {"move_up", true}};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace kb
