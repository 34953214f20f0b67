/*
 * Turns a request method into its verb text, with "?" for a value outside the enum.
 */
#include "engine/platform/HttpRequest.h"

namespace eng {

const char* methodName(HttpMethod method) {
    switch (method) {
    case HttpMethod::kGet:
        return "GET";
    case HttpMethod::kPost:
        return "POST";
    case HttpMethod::kDelete:
        return "DELETE";
    }
    return "?";
}

} // namespace eng
