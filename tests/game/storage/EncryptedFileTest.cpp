/*
 * Pins the sealed file format step by step: how a key text becomes words, how a plain text is
 * framed and encrypted, which inputs are refused, and how JSON objects are stored on top of it.
 * The frame test undoes seal() with the bare XXTEA routine, so the layout is checked without help
 * from open(). The later tests go through open(), readObject() and writeObject(), where a failure
 * shows as an empty result or false.
 */
#include "game/storage/EncryptedFile.h"

#include "engine/platform/FileUtils.h"
#include "engine/util/Xxtea.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using game::EncryptedFile;

namespace {

const char kKeyText[] = "Ny5kRd2UfJ8sWq4E";

EncryptedFile::Key key() {
    // Dereferencing needs a key text of exactly sixteen characters, because parseKey gives an
    // empty result for the other lengths tried below.
    return *EncryptedFile::parseKey(kKeyText);
}

} // namespace

TEST(EncryptedFile, KeyIsSixteenBytesAsLittleEndianWords) {
    auto parsed = EncryptedFile::parseKey(kKeyText);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0], uint32_t('N') | uint32_t('y') << 8 | uint32_t('5') << 16 | uint32_t('k') << 24);
    EXPECT_EQ((*parsed)[3], uint32_t('W') | uint32_t('q') << 8 | uint32_t('4') << 16 | uint32_t('E') << 24);
    EXPECT_FALSE(EncryptedFile::parseKey(""));
    // Fifteen characters here and seventeen on the next line, one to each side of the accepted
    // length.
    EXPECT_FALSE(EncryptedFile::parseKey("Ny5kRd2UfJ8sWq4"));
    EXPECT_FALSE(EncryptedFile::parseKey("Ny5kRd2UfJ8sWq4EE"));
}

TEST(EncryptedFile, FrameIsLittleEndianWordsThenTheLength) {
    // Decrypting with the cipher alone shows the frame: the bytes as words, zero-padded, then the length.
    const std::string plain = "{\"hs\":3}!"; // 9 bytes: three data words, the last padded
    std::vector<uint8_t> sealed = EncryptedFile::seal(plain, key());
    ASSERT_EQ(sealed.size(), 16u);
    std::vector<uint32_t> words(4);
    for (size_t i = 0; i < 4; ++i)
        words[i] = uint32_t(sealed[4 * i]) | uint32_t(sealed[4 * i + 1]) << 8 |
                   uint32_t(sealed[4 * i + 2]) << 16 | uint32_t(sealed[4 * i + 3]) << 24;
    eng::Xxtea::decrypt(words.data(), words.size(), key().data());
    EXPECT_EQ(words[0], uint32_t('{') | uint32_t('"') << 8 | uint32_t('h') << 16 | uint32_t('s') << 24);
    // The ninth byte sits alone in the low byte of the third word, so this equality also proves
    // that the three padding bytes are zero.
    EXPECT_EQ(words[2], uint32_t('!'));
    EXPECT_EQ(words[3], 9u);
}

TEST(EncryptedFile, RoundTripsEveryPaddingLength) {
    for (size_t length = 0; length <= 12; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i)
            plain += char('a' + i);
        std::vector<uint8_t> sealed = EncryptedFile::seal(plain, key());
        // (length + 3) / 4 rounds up to whole data words and the added 1 is the length word: 0
        // gives 4 bytes, 4 gives 8 and 5 gives 12.
        EXPECT_EQ(sealed.size(), 4 * ((length + 3) / 4 + 1)) << length;
        auto opened = EncryptedFile::open(sealed, key());
        ASSERT_TRUE(opened) << length;
        EXPECT_EQ(*opened, plain);
    }
}

TEST(EncryptedFile, RefusesWhatDoesNotFit) {
    std::vector<uint8_t> sealed = EncryptedFile::seal("{\"cc2\":120,\"hs\":3}", key());
    std::vector<uint8_t> cut(sealed.begin(), sealed.end() - 1);
    // The 18-byte text seals to 24 bytes. The 20 left here are still whole words, so the size
    // alone cannot give the loss away as it does for the 23 bytes of cut.
    std::vector<uint8_t> shorter(sealed.begin(), sealed.end() - 4);
    std::vector<uint8_t> edited = sealed;
    edited[5] ^= 0x40;
    auto otherKey = EncryptedFile::parseKey("Wq3mPv8LxT2nBc6H");

    EXPECT_FALSE(EncryptedFile::open(cut, key())) << "not whole words";
    EXPECT_FALSE(EncryptedFile::open({}, key())) << "empty";
    EXPECT_FALSE(EncryptedFile::open(shorter, key())) << "a word missing";
    EXPECT_FALSE(EncryptedFile::open(edited, key())) << "an edited byte";
    EXPECT_FALSE(EncryptedFile::open(sealed, *otherKey)) << "another key";
}

TEST(EncryptedFile, ObjectFilesRoundTripAndRejectDamage) {
    testsupport::TempDir dir;
    const std::string path = dir.str() + "us";
    nlohmann::json object = {{"token", "secret"}, {"id", 42}, {"3rd", false}};
    ASSERT_TRUE(EncryptedFile::writeObject(path, kKeyText, object));

    auto bytes = eng::FileUtils::getInstance().readBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(EncryptedFile::open(*bytes, key()), "{\"3rd\":false,\"id\":42,\"token\":\"secret\"}")
        << "compact, members in ascending key order";
    EXPECT_EQ(EncryptedFile::readObject(path, kKeyText), object);

    EXPECT_FALSE(EncryptedFile::readObject(dir.str() + "missing", kKeyText));
    EXPECT_FALSE(EncryptedFile::readObject(path, "Wq3mPv8LxT2nBc6H"));
    EXPECT_FALSE(EncryptedFile::writeObject(path, "short", object)) << "no usable key, nothing written";
    // The refused write must leave the earlier file as it was, still readable with the good key.
    EXPECT_EQ(EncryptedFile::readObject(path, kKeyText), object);

    // A file that decrypts but holds no JSON object counts as unreadable.
    eng::FileUtils::getInstance().writeBytes(path, EncryptedFile::seal("[1,2]", key()));
    EXPECT_FALSE(EncryptedFile::readObject(path, kKeyText));
}
