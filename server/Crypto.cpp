/*
 * Turns OpenSSL's random bytes and SHA-256 digests into printable strings, and compares strings
 * without stopping at the first difference. Both random functions draw from randomBytes, which
 * throws when the generator fails, so callers get no partly filled value. toHex gives the text
 * form, two characters a byte.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace server {
namespace {

std::string toHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

std::vector<unsigned char> randomBytes(size_t size) {
    std::vector<unsigned char> bytes(size);
    if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1)
        throw std::runtime_error("random generator failed");
    return bytes;
}

} // namespace

std::string Crypto::randomHex(size_t bytes) {
    auto data = randomBytes(bytes);
    return toHex(data.data(), data.size());
}

std::string Crypto::randomCode(size_t length) {
    static const char alphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"; // 31 symbols
    constexpr unsigned kSymbols = sizeof alphabet - 1;
    std::string out;
    // A pass draws length bytes; another follows when rejected bytes leave the code short.
    while (out.size() < length) {
        // 256 % 31 is 8, so bytes 248 to 255 are skipped and the 248 others give each symbol 8
        // times.
        for (unsigned char b : randomBytes(length)) {
            // Rejecting the top of the byte range keeps every symbol equally likely.
            if (b >= 256 - 256 % kSymbols)
                continue;
            out.push_back(alphabet[b % kSymbols]);
            if (out.size() == length)
                break;
        }
    }
    return out;
}

std::string Crypto::sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    return toHex(digest, size);
}

bool Crypto::constantTimeEquals(const std::string& a, const std::string& b) {
    // The sizes must match first, since CRYPTO_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace server
