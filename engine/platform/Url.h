#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// A link split into its members: scheme and host in lower case, the path as written ("/share"; "/" when
// the link has none) and the query members in order, each key and value percent-decoded ("+" reads as
// a space). Parsing follows the URL grammar of libcurl, for any scheme.
struct Url {
    std::string scheme;
    std::string host;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;

    // Nothing for a text that is no absolute URL with a host.
    static std::optional<Url> parse(const std::string& text);
    // The value of the first query member named `key`; empty when there is none.
    std::string queryValue(const std::string& key) const;
};

} // namespace eng
