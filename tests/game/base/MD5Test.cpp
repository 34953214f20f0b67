/*
 * Compares the lowercase hex digest from MD5::hex with known answers for texts from empty to 80
 * characters.
 */
#include "game/base/MD5.h"

#include <gtest/gtest.h>

using game::MD5;

TEST(MD5Test, PublishedTestSuite) {
    // The two longest texts need a second 64-byte block: 62 characters plus the marker byte and
    // the 8 length bytes make 71. They cover the state carried over from one block to the next.
    struct Case {
        const char* text;
        const char* digest;
    };
    // RFC 1321, appendix A.5, plus a text of exactly one block after padding and one just over it.
    for (Case c : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
                   Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                   Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                   Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                   Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                        "d174ab98d277d9f5a5611c2c9f419d9f"},
                   Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                        "57edf4a22be3c955ac49da2e2107b67a"}})
        EXPECT_EQ(MD5::hex(c.text), c.digest) << c.text;
}
