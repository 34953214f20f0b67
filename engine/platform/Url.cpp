/*
 * Splits a link's text into scheme, host, path and decoded query pairs. libcurl checks the text
 * and cuts out the large pieces; the query comes back still escaped and is cut at '&' and '='
 * before decoding, so an escaped "%26" stays inside its value. Lookup then walks the pairs in
 * order.
 */
#include "engine/platform/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace eng {
namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char holding a non-ASCII byte
    // can be, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A malformed escape is kept as written.
std::string decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, the code of '/'.
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            // Together with the loop's own step this passes the whole escape, so "%2541" becomes
            // "%41" and is not decoded again.
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string part(CURLU* handle, CURLUPart which) {
    char* value = nullptr;
    std::string out;
    if (curl_url_get(handle, which, &value, 0) == CURLUE_OK && value)
        out = value;
    // curl_url_get hands over an allocated string; curl_free accepts null when there was none.
    curl_free(value);
    return out;
}

} // namespace

std::optional<Url> Url::parse(const std::string& text) {
    if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
        return std::nullopt;
    CURLU* handle = curl_url();
    if (!handle)
        return std::nullopt;
    std::optional<Url> result;
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        Url url;
        url.scheme = lower(part(handle, CURLUPART_SCHEME));
        url.host = lower(part(handle, CURLUPART_HOST));
        url.path = part(handle, CURLUPART_PATH);
        const std::string query = part(handle, CURLUPART_QUERY);
        size_t start = 0;
        while (start < query.size()) {
            size_t end = query.find('&', start);
            if (end == std::string::npos)
                end = query.size();
            const std::string member = query.substr(start, end - start);
            if (!member.empty()) {
                // Only the first '=' separates: "a=b=c" gives "a" and "b=c", while a bare "a" gets
                // an empty value.
                const size_t eq = member.find('=');
                url.query.emplace_back(decode(member.substr(0, eq)),
                                       eq == std::string::npos ? std::string() : decode(member.substr(eq + 1)));
            }
            start = end + 1;
        }
        if (!url.scheme.empty() && !url.host.empty())
            result = std::move(url);
    }
    curl_url_cleanup(handle);
    return result;
}

std::string Url::queryValue(const std::string& key) const {
    for (const auto& [name, value] : query)
        if (name == key)
            return value;
    return {};
}

} // namespace eng
