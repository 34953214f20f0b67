#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace game {

// The values a player could gain by editing them (coins, hints, pet food and water, fast passes, the
// check-in state, the finish-time sync point), kept as one JSON object in the encrypted file "ss" of the
// writable directory. The file is read on the first call and rewritten whole, atomically, after every
// change; a missing file, or one that does not decrypt or parse, starts the store empty. The key is the
// build configuration's `secureSettingsKey`. Main thread.
class SecureSettings {
public:
    static constexpr const char* kFileName = "ss";

    static constexpr const char* kCoinsV1 = "cc";
    static constexpr const char* kCoinsV2 = "cc2";
    static constexpr const char* kHints = "hs";
    static constexpr const char* kFastPass = "fp";
    static constexpr const char* kFood = "food";
    static constexpr const char* kWater = "water";
    static constexpr const char* kCheckInDate = "checkT";
    static constexpr const char* kCheckInCount = "checkC";
    static constexpr const char* kCheckInCountToday = "checkTC";
    static constexpr const char* kLastUpdate = "lastUpdate";

    // The member when present and of the asked type (an integer for getInt), else the default (empty).
    static int getInt(const std::string& key, int defaultValue);
    static bool getBool(const std::string& key, bool defaultValue);
    static std::string getString(const std::string& key);

    // Set the member and save.
    static void setInt(const std::string& key, int value);
    static void setBool(const std::string& key, bool value);
    static void setString(const std::string& key, const std::string& value);
    // The member (0 when absent or not an integer) plus `delta`, stored as an integer, then saved.
    static void addInt(const std::string& key, int delta);

    // Forgets the store in memory; the next call reads the file again (a test that changes the writable
    // directory, or the file, uses it).
    static void unload();

private:
    static nlohmann::json& store();
    static void save();
};

} // namespace game
