#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// The published MD5 message digest (RFC 1321), for naming cache files after the text they stand for. Not
// for anything that needs to resist an attacker.
class MD5 {
public:
    static std::array<uint8_t, 16> digest(std::string_view bytes);
    // The digest as 32 lower-case hexadecimal digits.
    static std::string hex(std::string_view bytes);
};

} // namespace game
