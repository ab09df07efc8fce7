#include "kit/pad_size.h"

#include <algorithm>

namespace kb::kit {

float PadSize::kept(float size) const {
    return std::clamp(size, std::min(smallest, largest), std::max(smallest, largest));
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
