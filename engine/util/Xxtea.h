#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// The XXTEA block cipher ("corrected block TEA", Wheeler and Needham, 1998) on an array of 32-bit words
// in place, with a 128-bit key of four words. Delta 0x9E3779B9, 6 + 52 / n rounds. Arrays of fewer
// than two words are left as they are (the cipher needs at least two). How bytes become words is the
// caller's framing.
class Xxtea {
public:
    static void encrypt(uint32_t* words, size_t count, const uint32_t key[4]);
    static void decrypt(uint32_t* words, size_t count, const uint32_t key[4]);
};

} // namespace eng
