#pragma once

#include <string>

namespace server {

// Random tokens and digests from OpenSSL.
class Crypto {
public:
    // `bytes` random bytes from the system's generator, as lower-case hexadecimal.
    static std::string randomHex(size_t bytes);
    // A code of `length` characters from an alphabet without look-alike letters (no 0/O, 1/I/L).
    static std::string randomCode(size_t length);
    // SHA-256 of the text, lower-case hexadecimal.
    static std::string sha256Hex(const std::string& text);
    // Compares in time that depends only on the lengths.
    static bool constantTimeEquals(const std::string& a, const std::string& b);
};

} // namespace server
