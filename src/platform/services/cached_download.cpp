/*
 * Fetches a text from a server and falls back on the copy saved by an earlier success. The
 * sequence waits for the answer or its time bound, then either stores and returns the server's
 * text or reads the cached file through the same HTTP client.
 */
#include "platform/services/cached_download.h"

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/services/file_storage.h"
#include "platform/services/http_client.h"

namespace kb {

Sequence download_with_cache(const Engine& engine, HttpClient& http, const FileStorage* files,
                             LifeToken owner, CachedDownloadRequest request,
                             std::shared_ptr<CachedDownload> out) {
    auto answer = http.get(owner, request.url);
    const Engine* eng = &engine;
    auto waited = std::make_shared<float>(0.0f);
    const float bound = request.max_wait_seconds;
    // Each check adds one frame's unscaled time, so a paused or slowed game still times out.
    auto answered_or_timed_out = [answer, eng, waited, bound] {
        *waited += eng->time().unscaled_delta_time;
        return answer->done() || (bound > 0.0f && *waited >= bound);
    };
    co_await WaitUntil(answered_or_timed_out);

    const bool cache = files != nullptr && !request.cache_path.empty();
    if (answer->done() && answer->result().ok) {
        out->from = CachedDownload::From::server;
        out->text = std::string(trim(answer->result().text));
        if (cache && !files->write_all(request.cache_path, answer->result().bytes()))
            out->not_cached = true;
        co_return;
    }
    // False after an answered failure such as a 404; both cases go on to the cached copy.
    out->timed_out = !answer->done();
    if (!cache || !files->exists(request.cache_path))
        co_return;
    auto copy = http.get(owner, FileStorage::file_url(request.cache_path));
    WaitUntil read = wait_for(copy);
    co_await std::move(read);
    if (copy->result().ok) {
        out->from = CachedDownload::From::cache;
        out->text = std::string(trim(copy->result().text));
    }
}

}  // namespace kb
