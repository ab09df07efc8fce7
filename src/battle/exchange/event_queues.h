#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kb::battle {

/// A batch of events on its way to the server: its text and its batch number.
struct EventBatch {
    std::string text;
    std::uint64_t number = 0;
};

/// The batch an event write carries while it is out, and again after it failed: a failed batch goes out
/// again, alone and with its own number, before anything newer, so a server that did append it before the
/// reply was lost takes the repeat as one (nothing doubled) and newer events follow it (nothing reordered).
class HeldBatch {
  public:
    /// A batch failed and waits to go out again.
    bool failed() const { return batch_.has_value() && failed_; }
    /// A batch is out.
    bool out() const { return batch_.has_value() && !failed_; }
    /// The failed batch, now going out again.
    const EventBatch& resend();
    /// A new batch going out.
    const EventBatch& send(EventBatch batch);
    /// The write ended without error: the batch is delivered.
    void delivered() { batch_.reset(); }
    /// The write ended with an error: the batch is kept for the next write.
    void lost() { failed_ = true; }
    const std::optional<EventBatch>& batch() const { return batch_; }

  private:
    std::optional<EventBatch> batch_;
    bool failed_ = false;
};

/// Player 1's pending events (R12): bomb, brick and enemy items, the shake marker and the flag that asks
/// for a write. Rule code appends items and raises the flag; the write takes the batch and reports back.
class Player1EventQueue {
  public:
    static constexpr const char* kShakeMarker = "#chaos+1";

    std::string content_bomb;           ///< pending bomb and explosion items ("+enable-3-5+explo_mid-3-5-0")
    std::string content_brick_ani;      ///< pending brick items
    std::string content_enemy_ani;      ///< pending enemy death items
    std::string content_chaos;          ///< "#chaos+1" when a screen shake is to be shown, else empty
    bool wait_send_ani_status = false;  ///< an event write is asked for

    /// Appends to a pending text and raises the flag.
    void add_bomb(std::string_view item);
    void add_brick(std::string_view item);
    void add_enemy(std::string_view item);
    void add_shake();

    /// True when a write should start now (the flag is raised and no write is out).
    bool wants_send() const { return wait_send_ani_status && !held_.out(); }
    /// Starts a write: clears the flag; a failed batch goes out again first, else the pending values are
    /// built into a message (numbered `number`) and emptied.
    const EventBatch& begin(std::uint64_t number);
    /// True when `begin` would resend a failed batch (which keeps its number).
    bool resending() const { return held_.failed(); }
    /// The write ended: without error the batch is delivered; with one it is kept to go out again. Either
    /// way the flag is raised again when anything is still to go.
    void end(bool ok);

    const HeldBatch& held() const { return held_; }

  private:
    bool has_pending() const;
    HeldBatch held_;
};

/// Player 2's pending events (R16): bomb and death items in one text, and the flag that asks for a write.
class Player2EventQueue {
  public:
    std::string content_bomb;     ///< pending items ("+15-9+chaos")
    bool dat_bom_status = false;  ///< an event write is asked for

    /// Appends an item and raises the flag.
    void add(std::string_view item);

    bool wants_send() const { return dat_bom_status && !held_.out(); }
    const EventBatch& begin(std::uint64_t number);
    bool resending() const { return held_.failed(); }
    void end(bool ok);

    const HeldBatch& held() const { return held_; }

  private:
    HeldBatch held_;
};

}  // namespace kb::battle
