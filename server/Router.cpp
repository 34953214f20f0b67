/*
 * Keeps routes as split patterns and finds the first one, in the order added, that fits both path
 * and method. Patterns and request paths are compared segment by segment, so only routes of equal
 * segment count compete.
 */
#include "server/Router.h"

#include <algorithm>

namespace server {
namespace {

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        // At the last part slash is npos and substr() clamps the length to the end. Empty parts
        // are kept: "a//b" gives "a", "", "b".
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// Eighteen digits always fit in int64_t, whose maximum has nineteen.
bool isNumber(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void Router::add(const std::string& method, const std::string& pattern, Access access, Handler handler) {
    routes_.push_back({method, split(pattern), access, std::move(handler)});
}

Router::Match Router::match(const std::string& method, const std::vector<std::string>& segments) const {
    Match result;
    for (const Route& route : routes_) {
        if (route.pattern.size() != segments.size())
            continue;
        std::map<std::string, std::string> params;
        bool ok = true;
        for (size_t i = 0; ok && i < segments.size(); ++i) {
            const std::string& p = route.pattern[i];
            if (p.size() > 2 && p.front() == '{' && p.back() == '}') {
                bool numeric = p[1] == '#';
                // Cuts off the braces and the '#': "{#id}" takes 2 characters from index 2, "{id}"
                // takes 2 from index 1.
                std::string name = p.substr(numeric ? 2 : 1, p.size() - (numeric ? 3 : 2));
                if ((numeric && !isNumber(segments[i])) || segments[i].empty())
                    ok = false;
                else
                    params[name] = segments[i];
            } else if (p != segments[i]) {
                ok = false;
            }
        }
        if (!ok)
            continue;
        result.pathKnown = true;
        if (route.method != method)
            continue;
        // Points into routes_, so a later add() may invalidate it.
        result.handler = &route.handler;
        result.access = route.access;
        result.params = std::move(params);
        return result;
    }
    return result;
}

} // namespace server
