/*
 * Sends the battle's requests through the engine's HTTP client and keeps the state that later
 * requests depend on: device id, read acknowledgements, batch numbers, remembered texts, hold time
 * and the count of lost replies. send turns a request into an address, headers and a time-out.
 * When the result arrives, after updates the shared state first, and then the caller's handler
 * gets the result, a remembered text or a failure. Acknowledgements, batch numbers and texts are
 * kept per file and belong to one prefix; use_prefix drops them when the prefix changes.
 */
#include "battle/exchange/battle_link.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

#include "battle/exchange/device_identity.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "session/dont_destroy_manager.h"

namespace kb::battle {

// Reuses the engine's existing link, otherwise adds one to the session object, otherwise creates a
// holder that survives scene loads. The session object is reached through a static, so it is
// checked to belong to this engine before it is used.
BattleLink& BattleLink::of(Engine& engine) {
    if (BattleLink* link = engine.find_behaviour<BattleLink>())
        return *link;
    session::DontDestroy_manager* s = session::DontDestroy_manager::instances.get();
    if (s && &s->engine() == &engine)
        return s->game_object().add<BattleLink>();
    GameObject& holder = engine.create_object("BattleLink");
    engine.dont_destroy_on_load(holder);
    return holder.add<BattleLink>();
}

// An empty id is not treated as final: without services or preferences the lookup is tried again
// on the next call, and send leaves the device header out meanwhile.
const std::string& BattleLink::device_id() {
    if (device_id_.empty()) {
        Services* services = engine().services();
        if (services && services->prefs)
            device_id_ = battle::device_id(*services->prefs);
    }
    return device_id_;
}

// Percent-encodes the path byte by byte and leaves the base as it is. Slashes are encoded too: "a
// b/c" becomes "a%20b%2Fc". The loop variable is unsigned so that bytes above 127 give valid
// indexes into kHex.
std::string BattleLink::address(const std::string& base, const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = base;
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::shared_ptr<const HttpRequest> BattleLink::send(Behaviour& owner, const BattleRequest& request,
                                                    HttpHandler on_done) {
    Services* services = engine().services();
    if (!services || !services->http) {
        engine().log().write("BattleLink: no HTTP client for R" + std::to_string(request.number));
        return nullptr;
    }
    HttpHeaders sent;
    const std::string& id = device_id();
    if (!id.empty())
        sent.emplace_back(headers::kDevice, id);
    // Tells the server the last sequence number received for this file, or 0 when there is none
    // yet.
    if (request.effect == FileEffect::ReadThenEmpty)
        sent.emplace_back(headers::kAck, std::to_string(ack(request.file)));
    if (request.effect == FileEffect::Append && request.batch > 0)
        sent.emplace_back(headers::kBatch, std::to_string(request.batch));
    if (request.may_hold && hold_ms_ > 0) {
        sent.emplace_back(headers::kWait, std::to_string(hold_ms_));
        auto known = known_.find(request.file);
        // The tag is sent only when its text is still held, because a 304 reply brings no body and
        // unchanged must supply it.
        if (!request.post && known != known_.end())
            sent.emplace_back(headers::kIfNoneMatch, known->second.etag);
    }

    std::string url = address(services->settings.battle_server, request.path);
    // The link outlives every owner (it rides on the session object), and the handler runs only while the
    // owner lives; the link is reached again through the engine in case it went first.
    Engine* e = &engine();
    const auto sent_at = std::chrono::steady_clock::now();
    // The request is captured by copy, since the caller's object may be a local that is gone when
    // the reply comes.
    auto done = [e, request, sent_at, on_done = std::move(on_done)](const HttpResult& result) {
        BattleLink& link = BattleLink::of(*e);
        const auto elapsed = std::chrono::steady_clock::now() - sent_at;
        link.after(request, result,
                   static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
        // While this flag is up, channels refuse to start requests, so whatever a handler wants to
        // send waits for a later frame.
        link.handling_reply_ = true;
        if (on_done) {
            if (result.text.size() > kMaxReplyBytes)
                on_done(link.refused(request, result));
            else if (result.ok && result.status == 304)
                on_done(link.unchanged(request, result));
            else
                on_done(result);
        }
        link.handling_reply_ = false;
    };
    const long timeout = timeout_ms(request);
    if (request.post)
        return services->http->post_form(owner.token(), url, request.fields, std::move(done), sent, timeout);
    return services->http->get(owner.token(), url, std::move(done), sent, timeout);
}

// A result of 0 means the link sets no time-out of its own, and after then counts no losses for
// the request. Otherwise the margin doubles with each loss in a row: after two losses, a 5000 ms
// hold gives 5000 plus four margins.
long BattleLink::timeout_ms(const BattleRequest& request) const {
    // A map write whose reply went missing may have been read already; it is never repeated by time-out.
    if (!numbered_ || request.number == 8)
        return 0;
    return (request.may_hold ? hold_ms_ : 0) + (kTimeoutMarginMs << lost_in_row_);
}

// The time-out without the doubling, which after uses to judge whether a reply was quick enough to
// end a run of losses.
long BattleLink::base_timeout_ms(const BattleRequest& request) const {
    return (request.may_hold ? hold_ms_ : 0) + kTimeoutMarginMs;
}

// The status stays 304 and just the text is filled in. If the remembered text has been dropped
// since the request left, for instance by a prefix change, the result passes through as it came.
HttpResult BattleLink::unchanged(const BattleRequest& request, const HttpResult& result) const {
    HttpResult same = result;
    auto known = known_.find(request.file);
    if (known != known_.end())
        same.text = known->second.text;
    return same;
}

HttpResult BattleLink::refused(const BattleRequest& request, const HttpResult& result) {
    if (!long_reply_logged_) {
        long_reply_logged_ = true;
        engine().log().write("BattleLink: R" + std::to_string(request.number) + " reply of " +
                             std::to_string(result.text.size()) + " bytes dropped, past " +
                             std::to_string(kMaxReplyBytes) + " (logged once)");
    }
    HttpResult failed;
    failed.status = result.status;
    failed.error = "reply too long";
    return failed;
}

namespace {

/// The whole of `text` as a number.
bool number_of(const std::string& text, std::uint64_t& out) {
    // Rejects empty text, signs, spaces, trailing characters and overflow: "12" gives 12, while
    // "12a" fails because parsing stops early. It may already have written to out by then, so
    // callers use the value only on true.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void BattleLink::after(const BattleRequest& request, const HttpResult& result, long elapsed_ms) {
    // Read from failed replies as well, and capped at kWaitMs before the conversion to long. It
    // comes first, so the time-outs computed below already use the new hold.
    if (std::uint64_t hold = 0; number_of(result.header(headers::kHold), hold))
        hold_ms_ = static_cast<long>(std::min<std::uint64_t>(hold, kWaitMs));
    // Status 0 counts as a lost reply, up to kMaxMarginDoublings. A reply slower than the base
    // time-out leaves the count alone, since shrinking the margin would lose the next one just as
    // slow. With one loss and no hold, a reply after 1.5 margins keeps the count at 1, and one
    // after half a margin resets it.
    if (timeout_ms(request) > 0) {
        if (result.status == 0 && lost_in_row_ < kMaxMarginDoublings)
            ++lost_in_row_;
        else if (result.status != 0 && elapsed_ms < base_timeout_ms(request))
            lost_in_row_ = 0;
    }
    if (!result.ok)
        return;
    if (request.may_hold && !request.post && result.status == 200) {
        std::string etag = result.header(headers::kETag);
        // Without a tag there is nothing to ask with next time, so an older entry is removed
        // rather than kept beside a newer text.
        if (etag.empty() || result.text.size() > kMaxReplyBytes)
            known_.erase(request.file);
        else
            known_[request.file] = KnownText{std::move(etag), result.text};
    }
    switch (request.effect) {
        case FileEffect::ReadThenEmpty: {
            std::uint64_t n = 0;
            // A reply with sequence number 5 makes the next read of this file send 5 as its
            // acknowledgement. The first such reply also turns on the link's time-outs.
            if (number_of(result.header(headers::kSeq), n)) {
                acks_[request.file] = n;
                numbered_ = true;
            }
            break;
        }
        case FileEffect::WriteOver:
            restart(request.file);
            break;
        case FileEffect::EmptyFour:
            // The field values are the names of the files being emptied; the keys are not needed.
            for (const auto& [name, file] : request.fields)
                restart(file);
            break;
        default:
            break;
    }
}

std::uint64_t BattleLink::next_batch(const std::string& file) {
    // A file not seen before starts from 0, so its first batch is 1. That leaves 0 free to mean
    // "no number" in send and "resending" in the channel.
    return ++batches_[file];
}

std::uint64_t BattleLink::ack(const std::string& file) const {
    auto it = acks_.find(file);
    return it == acks_.end() ? 0 : it->second;
}

void BattleLink::use_prefix(const std::string& prefix) {
    // Repeating the current prefix must change nothing, or batch numbers would start over in the
    // middle of a match. Hold time, loss count and the numbered flag survive a change of prefix,
    // as they are not tied to a file.
    if (prefix == prefix_)
        return;
    prefix_ = prefix;
    acks_.clear();
    batches_.clear();
    known_.clear();
}

void BattleLink::restart(const std::string& file) {
    acks_.erase(file);
    batches_.erase(file);
}

// Writes out the counters and timing state; the device id and the remembered texts are left out.
void BattleLink::write_state(nlohmann::json& out) const {
    out["prefix"] = prefix_;
    nlohmann::json acks = nlohmann::json::object();
    for (const auto& [file, n] : acks_)
        acks[file] = n;
    out["acks"] = std::move(acks);
    nlohmann::json batches = nlohmann::json::object();
    for (const auto& [file, n] : batches_)
        batches[file] = n;
    out["batches"] = std::move(batches);
    out["hold_ms"] = hold_ms_;
    out["numbered"] = numbered_;
    out["lost_in_row"] = lost_in_row_;
}

}  // namespace kb::battle
