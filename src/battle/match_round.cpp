/*
 * Answers for the current match round by way of GamePlay_multi; running_match() is null when no
 * match round is current, even if a GamePlay_multi exists.
 */
#include "battle/match_round.h"

#include "battle/gameplay_multi.h"

namespace kb::battle {

MatchRound* MatchRound::current() {
    return dynamic_cast<MatchRound*>(bomber::RoundContext::current());
}

GamePlay_multi* MatchRound::running_match() {
    const MatchRound* round = current();
    return round ? round->match() : nullptr;
}

GamePlay_multi* MatchRound::match() const {
    return GamePlay_multi::instances.get();
}

bomber::RoundState* MatchRound::round() const {
    return match();
}

// Without a match manager the answer is false.
bool MatchRound::finished() const {
    const GamePlay_multi* m = match();
    return m && m->game_finish;
}

}  // namespace kb::battle
