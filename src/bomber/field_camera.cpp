/*
 * Fits the field into the room beside the controls, starting from the kept camera each time, so
 * repeated fits don't add up.
 */
#include "bomber/field_camera.h"

#include "bomber/grid.h"
#include "kit/field_fit.h"
#include "kit/pad_layout.h"
#include "platform/core/engine.h"

namespace kb::bomber {

void FieldCamera::fit(Engine& engine) const {
    // Cells are centred on whole numbers, so the outer ones reach half a cell further.
    const kit::FieldBounds field{
        {-0.5f, -0.5f}, {static_cast<float>(grid::cols) + 0.5f, static_cast<float>(grid::rows) + 0.5f}};
    if (!kit::fit_field(engine, rule_, field))
        engine.log().write("bomber screen: the field does not fit beside the controls");
}

void FieldCamera::refit(Engine& engine, kit::PadLayout& controls) {
    rule_.half_height = kit::PadLayout::camera_size(static_cast<float>(engine.screen().width),
                                                    static_cast<float>(engine.screen().height));
    controls.size_controls(engine, rule_.half_height);
    fit(engine);
}

}  // namespace kb::bomber
