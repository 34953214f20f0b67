#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

// Readers of JSON and MessagePack bytes that come from outside (replies, files, packages). Each refuses
// input nested deeper than `maxDepth` arrays and objects before it builds a value, since copying or
// comparing a value recurses once per level and a deep one would overflow the stack. Like
// `nlohmann::json::parse(text, nullptr, false)`, a failure gives a discarded value (`is_discarded()`),
// which is neither an object nor an array, so lenient readers take nothing from it. Never throws.
constexpr int kMaxJsonDepth = 64;

nlohmann::json readJson(std::string_view text, int maxDepth = kMaxJsonDepth);
// `strict`: the bytes must hold exactly one value, as nlohmann::json::from_msgpack's `strict`.
nlohmann::json readMsgpack(const uint8_t* data, size_t size, bool strict = true, int maxDepth = kMaxJsonDepth);
inline nlohmann::json readMsgpack(const std::vector<uint8_t>& bytes, bool strict = true,
                                  int maxDepth = kMaxJsonDepth) {
    return readMsgpack(bytes.data(), bytes.size(), strict, maxDepth);
}

} // namespace eng
