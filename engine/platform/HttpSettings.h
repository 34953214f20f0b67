#pragma once

#include <cstddef>

namespace eng {

// Limits of the HTTP client and the downloader.
struct HttpSettings {
    // Seconds to establish the connection (TCP and TLS).
    double connectTimeout = 10.0;
    // Seconds for the whole exchange, connection included.
    double totalTimeout = 30.0;
    // Largest reply body accepted, counted after decoding; a larger one fails the request.
    size_t maxReplyBytes = 16 * 1024 * 1024;
};

} // namespace eng
