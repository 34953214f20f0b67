/*
 * Writes a JSON string literal, copying text that needs no escaping and leaving the rest to
 * nlohmann::json.
 */
#include "server/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace server {

void appendJsonString(std::string& out, const std::string& text) {
    bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x7f && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
    } else {
        // The default strict handler would throw on invalid UTF-8.
        out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

} // namespace server
