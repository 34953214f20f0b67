/*
 * Finds a header by scanning in arrival order; equal lengths are required first, so a prefix never
 * matches.
 */
#include "engine/platform/HttpResponse.h"

#include <strings.h>

namespace eng {

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.c_str(), name.c_str(), key.size()) == 0)
            return value;
    }
    return {};
}

} // namespace eng
