#pragma once

namespace kb {
class GameObject;
}

namespace kb::kit {

/// The advert flags of the session that the rewarded-life offer works with.
struct RewardDesk {
    /// A rewarded advert is loaded and can be shown.
    bool& ready;
    /// Set to ask the session to show the advert.
    bool& requested;
    /// Set by the session when the advert paid out.
    bool& paid;
};

/// The rewarded-life offer: a board (with an optional dimming backdrop) that asks whether to watch an
/// advert for one more life.
struct RewardOffer {
    GameObject* board = nullptr;
    GameObject* backdrop = nullptr;

    /// Shows the offer when an advert is ready; returns false, showing nothing, when none is.
    bool offer(bool ready) const;
    /// The player took the offer: hides it and asks the session for the advert.
    void accept(RewardDesk desk) const;
    /// The player declined (or the offer is withdrawn): hides it.
    void close() const;
    /// True once after the advert paid out (the flag is taken).
    static bool take_payout(RewardDesk desk);
};

}  // namespace kb::kit
