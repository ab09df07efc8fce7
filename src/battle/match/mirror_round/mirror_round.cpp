/*
 * Finds the mirror round by dynamic cast; other rounds give null.
 */
#include "battle/match/mirror_round/mirror_round.h"

namespace kb::battle {

MirrorRound* MirrorRound::current() {
    return dynamic_cast<MirrorRound*>(bomber::RoundContext::current());
}

}  // namespace kb::battle
