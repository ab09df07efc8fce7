#pragma once

#include <memory>
#include <string>

#include "platform/core/life_token.h"
#include "platform/core/sequence.h"

namespace kb {

class Engine;
class FileStorage;
class HttpClient;

/// What a download with a cached fallback asks for.
struct CachedDownloadRequest {
    std::string url;
    /// Where the server's copy is kept, and read back when the server fails; empty: no cache.
    std::string cache_path;
    /// The wait for the server also ends after this many seconds of unscaled frame time (a server that
    /// takes the connection and never answers), whatever the HTTP client's own time-outs; 0: no bound.
    float max_wait_seconds = 8.0f;
};

/// What a download with a cached fallback found.
struct CachedDownload {
    enum class From { nothing, server, cache };
    From from = From::nothing;
    /// The text obtained, leading and trailing white space removed; empty when nothing was obtained.
    std::string text;
    /// The server did not answer within `max_wait_seconds`.
    bool timed_out = false;
    /// The server's copy came but could not be written to the cache.
    bool not_cached = false;
};

/// Downloads `request.url` with the HTTP client (and its connect and total time-outs). When it succeeds,
/// its raw bytes replace the copy at `cache_path` (with `files`) and its text is the result; when it fails
/// or times out, the copy at `cache_path` is read by file address if there is one (a copy that cannot be
/// read counts as none). The result is in `*out` when the sequence has ended. Run it as a child of the
/// owner's sequence: `co_await download_with_cache(...)`.
Sequence download_with_cache(const Engine& engine, HttpClient& http, const FileStorage* files,
                             LifeToken owner, CachedDownloadRequest request,
                             std::shared_ptr<CachedDownload> out);

}  // namespace kb
