#include "battle/exchange/battle_link.h"

#include <charconv>
#include <system_error>

#include <nlohmann/json.hpp>

#include "battle/exchange/device_identity.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "session/dont_destroy_manager.h"

namespace kb::battle {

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

const std::string& BattleLink::device_id() {
    if (device_id_.empty()) {
        Services* services = engine().services();
        if (services && services->prefs)
            device_id_ = battle::device_id(*services->prefs);
    }
    return device_id_;
}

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
    if (request.effect == FileEffect::ReadThenEmpty)
        sent.emplace_back(headers::kAck, std::to_string(ack(request.file)));
    if (request.effect == FileEffect::Append && request.batch > 0)
        sent.emplace_back(headers::kBatch, std::to_string(request.batch));

    std::string url = address(services->settings.battle_server, request.path);
    // The link outlives every owner (it rides on the session object), and the handler runs only while the
    // owner lives; the link is reached again through the engine in case it went first.
    Engine* e = &engine();
    auto done = [e, request, on_done = std::move(on_done)](const HttpResult& result) {
        BattleLink& link = BattleLink::of(*e);
        link.after(request, result);
        link.handling_reply_ = true;
        if (on_done) {
            if (result.text.size() > kMaxReplyBytes)
                on_done(link.refused(request, result));
            else
                on_done(result);
        }
        link.handling_reply_ = false;
    };
    if (request.post)
        return services->http->post_form(owner.token(), url, request.fields, std::move(done), sent);
    return services->http->get(owner.token(), url, std::move(done), sent);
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

void BattleLink::after(const BattleRequest& request, const HttpResult& result) {
    if (!result.ok)
        return;
    switch (request.effect) {
        case FileEffect::ReadThenEmpty: {
            std::string seq = result.header(headers::kSeq);
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(seq.data(), seq.data() + seq.size(), n);
            if (!seq.empty() && ec == std::errc() && end == seq.data() + seq.size())
                acks_[request.file] = n;
            break;
        }
        case FileEffect::WriteOver:
            restart(request.file);
            break;
        case FileEffect::EmptyFour:
            for (const auto& [name, file] : request.fields)
                restart(file);
            break;
        default:
            break;
    }
}

std::uint64_t BattleLink::next_batch(const std::string& file) {
    return ++batches_[file];
}

std::uint64_t BattleLink::ack(const std::string& file) const {
    auto it = acks_.find(file);
    return it == acks_.end() ? 0 : it->second;
}

void BattleLink::use_prefix(const std::string& prefix) {
    if (prefix == prefix_)
        return;
    prefix_ = prefix;
    acks_.clear();
    batches_.clear();
}

void BattleLink::restart(const std::string& file) {
    acks_.erase(file);
    batches_.erase(file);
}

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
}

}  // namespace kb::battle
