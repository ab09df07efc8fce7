/*
 * Steps a size towards a limit tested before the step, so the last step may pass it.
 */
#include "kit/pad_size.h"

namespace kb::kit {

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
