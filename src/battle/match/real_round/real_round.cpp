/*
 * Downcasts the current round context; another kind of round yields null.
 */
#include "battle/match/real_round/real_round.h"

namespace kb::battle {

RealRound* RealRound::current() {
    return dynamic_cast<RealRound*>(bomber::RoundContext::current());
}

}  // namespace kb::battle
