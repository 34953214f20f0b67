/*
 * Turns JSON objects into encrypted files and back. Writing parses the key, dumps the object to
 * text, seals the text into words and stores the bytes; reading runs the same steps backwards and
 * stops at the first one that fails. Both directions share the little-endian word helpers, so the
 * file does not depend on the machine's byte order.
 */
#include "game/storage/EncryptedFile.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/util/Xxtea.h"

namespace game {

namespace {

// Bytes past the available ones count as zero, which pads a short last word: 01 02 alone gives
// 0x0201.
uint32_t readWord(const uint8_t* bytes, size_t available) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && i < available; ++i)
        word |= uint32_t(bytes[i]) << (8 * i);
    return word;
}

void writeWord(uint32_t word, uint8_t* out) {
    for (size_t i = 0; i < 4; ++i)
        out[i] = uint8_t(word >> (8 * i));
}

std::string fullPath(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    return eng::FileUtils::getInstance().writablePathFor(path);
}

} // namespace

std::optional<EncryptedFile::Key> EncryptedFile::parseKey(std::string_view text) {
    if (text.size() != 16)
        return std::nullopt;
    Key key{};
    for (size_t i = 0; i < 4; ++i)
        key[i] = readWord(reinterpret_cast<const uint8_t*>(text.data()) + 4 * i, 4);
    return key;
}

std::vector<uint8_t> EncryptedFile::seal(std::string_view plain, const Key& key) {
    // Rounded up to whole words: 5 bytes need 2 data words, and with the length word the sealed
    // result is 12 bytes.
    const size_t dataWords = (plain.size() + 3) / 4;
    std::vector<uint32_t> words(dataWords + 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(plain.data());
    for (size_t i = 0; i < dataWords; ++i)
        words[i] = readWord(bytes + 4 * i, plain.size() - 4 * i);
    // The length is added before encryption, so it is encrypted with the data. It is the only
    // record of how many bytes in the last word are padding.
    words[dataWords] = uint32_t(plain.size());
    eng::Xxtea::encrypt(words.data(), words.size(), key.data());

    std::vector<uint8_t> sealed(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        writeWord(words[i], sealed.data() + 4 * i);
    return sealed;
}

std::optional<std::string> EncryptedFile::open(const std::vector<uint8_t>& sealed, const Key& key) {
    // The emptiness check also guarantees that words.back() and the subtraction below have a word
    // to work on.
    if (sealed.empty() || sealed.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint32_t> words(sealed.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = readWord(sealed.data() + 4 * i, 4);
    eng::Xxtea::decrypt(words.data(), words.size(), key.data());

    // The length must need exactly the data words there are: padding is at most three bytes.
    const size_t dataWords = words.size() - 1;
    // 64 bits keep the rounding from wrapping. With two data words only lengths 5 to 8 pass;
    // 0xFFFFFFFF plus 3 would wrap to 2 in 32 bits and look like zero words.
    const uint64_t length = words.back();
    if ((length + 3) / 4 != dataWords)
        return std::nullopt;
    std::string plain(size_t(length), '\0');
    // Byte 6, for example, is in word 1, shifted down by 16 bits. Padding is dropped because the
    // loop ends at the stored length.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(uint8_t(words[i / 4] >> (8 * (i % 4))));
    return plain;
}

std::optional<nlohmann::json> EncryptedFile::readObject(const std::string& path, std::string_view keyText) {
    auto& files = eng::FileUtils::getInstance();
    const std::string file = fullPath(path);
    // A missing file returns before the key is parsed, so it leaves nothing in the log.
    if (!files.isFileExist(file))
        return std::nullopt;
    auto key = parseKey(keyText);
    if (!key) {
        eng::logWarning("no usable key for %s", path.c_str());
        return std::nullopt;
    }
    auto bytes = files.readBytes(file);
    if (!bytes)
        return std::nullopt;
    auto plain = open(*bytes, *key);
    if (!plain) {
        eng::logWarning("%s does not decrypt", path.c_str());
        return std::nullopt;
    }
    auto object = eng::readJson(*plain);
    if (!object.is_object()) {
        eng::logWarning("%s is not a JSON object", path.c_str());
        return std::nullopt;
    }
    return object;
}

bool EncryptedFile::writeObject(const std::string& path, std::string_view keyText,
                                const nlohmann::json& object) {
    // The key is checked before the file is touched, so an unusable key leaves the existing file
    // as it was.
    auto key = parseKey(keyText);
    if (!key) {
        eng::logWarning("no usable key for %s", path.c_str());
        return false;
    }
    // Strings that are not valid UTF-8 are written with replacement characters rather than failing.
    const std::string plain = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return eng::FileUtils::getInstance().writeBytes(fullPath(path), seal(plain, *key));
}

} // namespace game
