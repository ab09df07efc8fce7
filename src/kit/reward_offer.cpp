/*
 * Shows and hides board and backdrop as a pair and trades flags with the session.
 */
#include "kit/reward_offer.h"

#include "kit/widgets.h"

namespace kb::kit {

bool RewardOffer::offer(bool ready) const {
    if (!ready)
        return false;
    show(board, true);
    show(backdrop, true);
    return true;
}

void RewardOffer::accept(RewardDesk desk) const {
    close();
    // The desk is copied, but its members are references, so this write reaches the session's
    // flag.
    desk.requested = true;
}

void RewardOffer::close() const {
    show(board, false);
    show(backdrop, false);
}

bool RewardOffer::take_payout(RewardDesk desk) {
    if (!desk.paid)
        return false;
    desk.paid = false;
    return true;
}

}  // namespace kb::kit
