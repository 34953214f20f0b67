/*
 * Checks the block cipher on arrays of 32-bit words, which it changes in place: a known result, a
 * round trip at lengths from 2 to 40, and a single word, which stays as it is.
 */
#include "engine/util/Xxtea.h"

#include <gtest/gtest.h>

using eng::Xxtea;

// The published test vector of XXTEA: an all-zero key and two zero words.
TEST(Xxtea, EncryptsThePublishedTestVector) {
    const uint32_t key[4] = {0, 0, 0, 0};
    uint32_t words[2] = {0, 0};
    Xxtea::encrypt(words, 2, key);
    EXPECT_EQ(words[0], 0x053704abu);
    EXPECT_EQ(words[1], 0x575d8c80u);

    Xxtea::decrypt(words, 2, key);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
}

TEST(Xxtea, DecryptUndoesEncryptForEveryLength) {
    const uint32_t key[4] = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210};
    for (size_t count = 2; count <= 40; ++count) {
        std::vector<uint32_t> plain(count);
        // Words differ by index and by count, so swapped or skipped words would show.
        for (size_t i = 0; i < count; ++i)
            plain[i] = uint32_t(i * 0x9e3779b9u + count);
        std::vector<uint32_t> words = plain;
        Xxtea::encrypt(words.data(), count, key);
        // Without this, an encrypt and a decrypt that both did nothing would pass the round trip.
        EXPECT_NE(words, plain) << count;
        Xxtea::decrypt(words.data(), count, key);
        EXPECT_EQ(words, plain) << count;
    }
}

TEST(Xxtea, LeavesASingleWordAlone) {
    const uint32_t key[4] = {1, 2, 3, 4};
    uint32_t word = 0xdeadbeef;
    Xxtea::encrypt(&word, 1, key);
    EXPECT_EQ(word, 0xdeadbeefu);
}
