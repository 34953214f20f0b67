#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The framing of the encrypted save files ("ss", "us", "pet"): the plain text's bytes are read as
// little-endian 32-bit words (the last one zero-padded), its byte length is appended as one more word,
// and the word array is encrypted with XXTEA under a 16-byte key (its bytes as four little-endian
// words). The file is the encrypted word array, little-endian. Opening reverses this and checks that
// the stored length fits the word count; a failed check means the file is unreadable.
//
// Keys come from the build configuration and are never logged. Pure functions, safe from any thread
// (the pet file is written on the background worker).
class EncryptedFile {
public:
    using Key = std::array<uint32_t, 4>;

    // Nothing unless `text` is exactly 16 bytes.
    static std::optional<Key> parseKey(std::string_view text);

    static std::vector<uint8_t> seal(std::string_view plain, const Key& key);
    // Nothing when the bytes are not a whole number of words or the stored length does not fit.
    static std::optional<std::string> open(const std::vector<uint8_t>& sealed, const Key& key);

    // Reads and decrypts `path` (a relative path is taken in the writable directory) and parses it as a
    // JSON object. Nothing when the file is missing, the key is unusable, or it does not decrypt or parse
    // to an object (logged, without the key).
    static std::optional<nlohmann::json> readObject(const std::string& path, std::string_view keyText);
    // Serialises `object` compactly (members in ascending key order), encrypts and replaces the file
    // atomically. False (logged) when the key is unusable or the write failed.
    static bool writeObject(const std::string& path, std::string_view keyText, const nlohmann::json& object);
};

} // namespace game
