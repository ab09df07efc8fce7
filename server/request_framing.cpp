#include "request_framing.h"

#include <microhttpd.h>
#include <strings.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace kb::server {

namespace {

/// What the header lines say, gathered in one walk.
struct HeaderWalk {
    int hosts = 0;
    std::vector<std::string_view> lengths;
    /// The library's strings for the keys and values, to be found again in its read buffer.
    std::vector<std::string_view> spans;
};

MHD_Result walk_header(void* cls, MHD_ValueKind, const char* key, std::size_t key_size, const char* value,
                       std::size_t value_size) {
    auto& walk = *static_cast<HeaderWalk*>(cls);
    if (!key)
        return MHD_YES;
    std::string_view name(key, key_size);
    std::string_view text = value ? std::string_view(value, value_size) : std::string_view{};
    walk.spans.push_back(name);
    walk.spans.push_back(text);
    if (name.size() == 4 && strncasecmp(key, "Host", 4) == 0)
        ++walk.hosts;
    if (name.size() == std::strlen(MHD_HTTP_HEADER_CONTENT_LENGTH) &&
        strncasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH, name.size()) == 0)
        walk.lengths.push_back(text);
    return MHD_YES;
}

/// True when some byte of the header block is neither in one of the library's strings nor a byte the
/// library turned into a terminator (or whitespace it skipped): the library hands out C strings, so a NUL
/// sent inside the target or a value cuts that string short and leaves the rest of it unaccounted for.
bool hides_a_nul(MHD_Connection* connection, const char* method, const HeaderWalk& walk,
                 std::string_view target, const char* version) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (!info || !method || info->header_size == 0)
        return false;
    const char* begin = method;
    const std::size_t size = info->header_size;
    std::vector<bool> known(size, false);
    auto mark = [&](std::string_view span) {
        if (span.data() < begin || span.data() + span.size() > begin + size)
            return;
        auto first = static_cast<std::size_t>(span.data() - begin);
        for (std::size_t i = 0; i < span.size(); ++i)
            known[first + i] = true;
    };
    mark(method);
    mark(target);
    if (version)
        mark(version);
    for (std::string_view span : walk.spans)
        mark(span);
    for (std::size_t i = 0; i < size; ++i) {
        char c = begin[i];
        if (!known[i] && c != '\0' && c != ' ' && c != '	')
            return true;
    }
    return false;
}

}  // namespace

const char* framing_fault(MHD_Connection* connection, const char* method, std::string_view target,
                          const char* version) {
    HeaderWalk walk;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &walk_header, &walk);
    if (walk.hosts > 1)
        return "more than one Host\n";
    for (std::string_view length : walk.lengths) {
        // One body, one length: two that differ are how a request is smuggled past a proxy.
        if (length != walk.lengths.front())
            return "conflicting Content-Length\n";
    }
    if (hides_a_nul(connection, method, walk, target, version))
        return "NUL byte in the request\n";
    return nullptr;
}

bool expects_unframed_body(MHD_Connection* connection) {
    const char* expect = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_EXPECT);
    return expect && strcasecmp(expect, "100-continue") == 0 &&
           !MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH) &&
           !MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
}

}  // namespace kb::server
