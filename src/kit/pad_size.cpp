/*
 * Steps a pad size up or down in place, reporting whether it did, and clamps one into its limits.
 */
#include "kit/pad_size.h"

#include <algorithm>

namespace kb::kit {

float PadSize::kept(float size) const {
    // Sorted here, so limits given in reverse order still form a range.
    const float lo = std::min(smallest, largest);
    const float hi = std::max(smallest, largest);
    if (!(size >= lo))
        return lo;  // also a size that is not a number
    return std::min(size, hi);
}

bool PadSize::grow(float& size) const {
    if (!(size < largest))
        return false;
    size += step;
    return true;
}

bool PadSize::shrink(float& size) const {
    if (!(size > smallest))
        return false;
    size -= step;
    return true;
}

}  // namespace kb::kit
