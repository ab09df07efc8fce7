/*
 * Turns command parts into Redis wire format and spreads finished commands over one or more
 * pipelines to the same node. Each send first chooses a pipeline by whether it is up, how many
 * commands it has in flight and whether a large reply is arriving on it, then hands the completion
 * over to it. The link keeps no queue or lock of its own.
 */
#include "redis_node_link.h"

#include <algorithm>

namespace kb::server {

// For {"GET", "k"} this gives "*2\r\n$3\r\nGET\r\n$1\r\nk\r\n". Lengths count bytes, so a part may
// hold any bytes, line breaks included.
std::string encode_command(const std::vector<std::string_view>& parts) {
    std::size_t size = 16;
    for (std::string_view part : parts)
        size += part.size() + 16;
    std::string out;
    out.reserve(size);
    auto line = [&](char kind, std::size_t n) {
        out.push_back(kind);
        out.append(std::to_string(n)).append("\r\n");
    };
    line('*', parts.size());
    for (std::string_view part : parts) {
        line('$', part.size());
        out.append(part).append("\r\n");
    }
    return out;
}

PipelineNodeLink::PipelineNodeLink(const RedisAddress& address, BatchWait wait, std::size_t connections)
    : pipelines_(std::max<std::size_t>(connections, 1)) {
    for (auto& pipeline : pipelines_)
        pipeline = std::make_unique<RedisPipeline>(address, wait);
}

PipelineNodeLink::~PipelineNodeLink() = default;

RedisPipeline& PipelineNodeLink::pick(bool large) const {
    // A connection that is down (not yet made, or being made again) fails a command at once: one that is up
    // takes it instead, whatever its load.
    auto down = [](const std::unique_ptr<RedisPipeline>& pipeline) { return !pipeline->up(); };
    if (std::any_of(pipelines_.begin(), pipelines_.end(), down)) {
        for (const auto& pipeline : pipelines_) {
            if (pipeline->up())
                return *pipeline;
        }
        // With none up, the first still takes the command, so that its completion is called rather
        // than lost.
        return *pipelines_.front();
    }
    if (large && pipelines_.size() > 1) {
        // The large replies share the connections after the first, the least busy first.
        RedisPipeline* best = pipelines_[1].get();
        for (std::size_t i = 2; i < pipelines_.size(); ++i) {
            if (pipelines_[i]->in_flight() < best->in_flight())
                best = pipelines_[i].get();
        }
        return *best;
    }
    RedisPipeline* best = pipelines_.front().get();
    // Small commands favour the front of the list, so they gather there; the load decides only
    // when every pipeline is receiving a large reply, and a tie keeps the earlier one.
    for (const auto& pipeline : pipelines_) {
        if (!pipeline->receiving_large())
            return *pipeline;
        if (pipeline->in_flight() < best->in_flight())
            best = pipeline.get();
    }
    return *best;
}

void PipelineNodeLink::send(const std::string& command, Done done, bool large) {
    pick(large).send(command, std::move(done));
}

// One pick covers both commands, since ASKING counts only for the connection it was sent on.
void PipelineNodeLink::send_asking(const std::string& command, Done done) {
    pick(false).send_asking(command, std::move(done));
}

std::uint64_t PipelineNodeLink::round_trips() const {
    std::uint64_t total = 0;
    for (const auto& pipeline : pipelines_)
        total += pipeline->round_trips();
    return total;
}

}  // namespace kb::server
