#pragma once

#include <string_view>

struct MHD_Connection;

namespace kb::server {

/// Why a request whose header block is in is framed in a way that must be refused with 400, or null when
/// it is sound: two different Content-Length values, more than one Host, or a NUL byte sent inside the
/// target or a header. `method`, `target` and `version` are the library's strings for the request line,
/// `target` where the URI callback saw it and as long as it was then (the library decodes it in place
/// afterwards). Call on the first
/// request callback, while the header block is still in the library's read buffer.
const char* framing_fault(MHD_Connection* connection, const char* method, std::string_view target,
                          const char* version);

/// True when the request announces a body (`Expect: 100-continue`) but frames none: it gets 411 at once
/// rather than "100 Continue" and a body the server cannot delimit.
bool expects_unframed_body(MHD_Connection* connection);

}  // namespace kb::server
