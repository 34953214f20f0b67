#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eng {

// The outcome of one HTTP request, handed to its callback on the main thread.
//
// `status` is the reply's HTTP status, or 0 when no complete reply arrived (no connection, a time-out,
// a cut connection, a refused URL, a reply over the size limit); `error` then says why. A reply of any
// status (404 and 500 included) is a completed exchange with its headers and body.
struct HttpResponse {
    int status = 0;
    std::string error;
    // Header fields of the final reply in arrival order, names as the server spelled them.
    std::vector<std::pair<std::string, std::string>> headers;
    // The body as bytes, already decoded when the server sent it gzip-encoded.
    std::string body;

    // Copied from the request, so one callback can serve several requests.
    std::string url;
    std::string tag;

    // A reply arrived (any status).
    bool received() const { return status != 0 && error.empty(); }
    // A reply with a 2xx status arrived.
    bool succeeded() const { return received() && status >= 200 && status < 300; }
    // The first header of that name, ignoring case; empty when there is none.
    std::string header(const std::string& name) const;
};

} // namespace eng
