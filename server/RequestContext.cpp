/*
 * Gives a handler its path parameters, JSON body, signed-in player and kept records, and reports
 * failed session and body checks as ApiError. body() passes the request text through parseJson(),
 * and jsonReply() turns a value back into a response. Without a cache, lookups find nothing and
 * keep() does nothing.
 */
#include "server/RequestContext.h"

namespace server {

// Fits parameters of "{#name}" segments, whose 18 digits at most stay within int64_t; a missing
// name or text without a leading number throws.
int64_t RequestContext::idParam(const std::string& name) const {
    return std::stoll(params.at(name));
}

RecordCache::EntryPtr RequestContext::keptEntry(const std::string& key) const {
    return cache ? cache->find(key, clockMs) : nullptr;
}

void RequestContext::keep(const std::string& key, RecordCache::EntryPtr entry) const {
    if (cache)
        cache->store(key, std::move(entry), cacheGeneration, clockMs);
}

int64_t RequestContext::requireUser() const {
    if (userId == 0)
        throw ApiError(401, "session_required", "this request needs a session token");
    return userId;
}

nlohmann::json RequestContext::parseJson(const std::string& text, int maxDepth) {
    // Measure the nesting before parsing, so a deeply nested body costs no recursion.
    int depth = 0;
    // Brackets inside strings do not count, and a backslash shields the next character, so \" does
    // not end a string. {"a":"[["} reaches depth 1.
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw ApiError(400, "too_deep", "the JSON body is nested too deeply");
        } else if (c == ']' || c == '}') {
            // A surplus closer can take the depth below zero, but the parser then rejects the text
            // at that closer.
            --depth;
        }
    }
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        throw ApiError(400, "bad_json", "the body is not valid JSON");
    return value;
}

const nlohmann::json& RequestContext::body() {
    if (!body_) {
        if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) {
            body_ = nlohmann::json::object();
        } else {
            body_ = parseJson(request.body, kMaxJsonDepth);
            if (!body_->is_object())
                throw ApiError(400, "bad_json", "the body must be a JSON object");
        }
    }
    return *body_;
}

ApiResponse jsonReply(const nlohmann::json& value, int status) {
    ApiResponse response;
    response.status = status;
    // Invalid UTF-8 comes out as U+FFFD instead of making dump() throw.
    response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

} // namespace server
