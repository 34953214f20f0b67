/*
 * Holds named settings in one JSON object that is loaded on demand and written back after each
 * change. Getters and setters all go through store(), which reads the encrypted file once and then
 * serves the copy in memory. The setters change that copy first and then call save(), which writes
 * the whole object.
 */
#include "game/storage/SecureSettings.h"

#include "engine/base/Log.h"
#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/storage/EncryptedFile.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace game {

namespace {

// An empty optional means not read yet, which differs from a store that was read and has no
// members.
std::optional<nlohmann::json>& loaded() {
    static std::optional<nlohmann::json> object;
    return object;
}

} // namespace

// The reference points into the shared optional, so it must not be kept across unload().
nlohmann::json& SecureSettings::store() {
    auto& object = loaded();
    if (!object) {
        auto read = EncryptedFile::readObject(kFileName, nimbo::BuildConfig::shared().secureSettingsKey);
        object = read ? std::move(*read) : nlohmann::json::object();
    }
    return *object;
}

void SecureSettings::save() {
    // A failed write is logged by the file layer; the value stays in memory.
    EncryptedFile::writeObject(kFileName, nimbo::BuildConfig::shared().secureSettingsKey, store());
}

int SecureSettings::getInt(const std::string& key, int defaultValue) {
    int value = defaultValue;
    if (opt(store(), key.c_str(), value))
        return value;
    // Any number counts; a fraction is cut toward zero.
    double number = 0.0;
    // The range is tested before the cast because converting a double that int cannot hold is
    // undefined. So 2.9 gives 2, while 3e9 gives the default.
    if (opt(store(), key.c_str(), number) && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max())
        return int(number);
    return defaultValue;
}

bool SecureSettings::getBool(const std::string& key, bool defaultValue) {
    bool value = defaultValue;
    opt(store(), key.c_str(), value);
    return value;
}

std::string SecureSettings::getString(const std::string& key) {
    std::string value;
    opt(store(), key.c_str(), value);
    return value;
}

void SecureSettings::setInt(const std::string& key, int value) {
    store()[key] = value;
    save();
}

void SecureSettings::setBool(const std::string& key, bool value) {
    store()[key] = value;
    save();
}

void SecureSettings::setString(const std::string& key, const std::string& value) {
    store()[key] = value;
    save();
}

void SecureSettings::addInt(const std::string& key, int delta) {
    // Clamped rather than wrapped: a balance never turns negative by overflowing.
    const int64_t sum = int64_t(getInt(key, 0)) + delta;
    // The sum is taken in 64 bits so that it can pass the int limits before it is cut: 2147483640
    // plus 100 is stored as 2147483647.
    const int64_t clamped = std::min<int64_t>(std::max<int64_t>(sum, std::numeric_limits<int>::min()),
                                              std::numeric_limits<int>::max());
    setInt(key, int(clamped));
}

// Nothing is written here, since each setter has already saved its change.
void SecureSettings::unload() {
    loaded().reset();
}

} // namespace game
