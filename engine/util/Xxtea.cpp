/*
 * Encrypts and decrypts word arrays in place, each undoing the other under the same key. The array
 * is treated as a ring: a word changes by a mix of its two neighbours, the running sum and one key
 * word.
 */
#include "engine/util/Xxtea.h"

namespace eng {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

inline uint32_t mix(uint32_t y, uint32_t z, uint32_t sum, size_t p, uint32_t e, const uint32_t key[4]) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

} // namespace

void Xxtea::encrypt(uint32_t* words, size_t count, const uint32_t key[4]) {
    if (count < 2)
        return;
    const size_t n = count;
    // Short arrays get more rounds: 32 for two words, 6 from 53 words on.
    unsigned rounds = unsigned(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = words[n - 1];
    uint32_t y = 0;
    while (rounds-- > 0) {
        sum += kDelta;
        uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = words[p + 1];
            z = words[p] += mix(y, z, sum, p, e, key);
        }
        y = words[0];
        z = words[n - 1] += mix(y, z, sum, p, e, key);
    }
}

void Xxtea::decrypt(uint32_t* words, size_t count, const uint32_t key[4]) {
    if (count < 2)
        return;
    const size_t n = count;
    unsigned rounds = unsigned(6 + 52 / n);
    // Starts at the sum encryption ended with, modulo 2^32.
    uint32_t sum = rounds * kDelta;
    uint32_t y = words[0];
    uint32_t z = 0;
    while (rounds-- > 0) {
        uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        // Runs backwards because encryption mixed each word with its already changed predecessor.
        for (; p > 0; --p) {
            z = words[p - 1];
            y = words[p] -= mix(y, z, sum, p, e, key);
        }
        z = words[n - 1];
        y = words[0] -= mix(y, z, sum, p, e, key);
        sum -= kDelta;
    }
}

} // namespace eng
