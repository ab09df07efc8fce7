/*
 * Narrows the registered round to a battle round by dynamic cast, so another game's round gives
 * null.
 */
#include "battle/match/match_round.h"

namespace kb::battle {

MatchRound* MatchRound::current() {
    return dynamic_cast<MatchRound*>(bomber::RoundContext::current());
}

GamePlay_multi* MatchRound::running_match() {
    const MatchRound* round = current();
    return round ? round->match() : nullptr;
}

}  // namespace kb::battle
