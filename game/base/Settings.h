#pragma once

#include <string>

namespace game {

// Switches and bookkeeping that need no protection, in the engine's key-value store. Every set is
// written to disk at once. Main thread.
class Settings {
public:
    static constexpr const char* kMusicOn = "music";         // bool, true
    static constexpr const char* kSoundOn = "sound";         // bool, true
    static constexpr const char* kLang = "lang";             // int, -1 = follow the device
    static constexpr const char* kLaunchTime = "launch";     // Unix seconds of the previous launch
    static constexpr const char* kFirstLaunchTime = "ftime"; // Unix seconds of the first launch
    static constexpr const char* kLastDailyTime = "dtime";   // when the daily dialog last appeared
    static constexpr const char* kBirthDay = "birth";        // the player's birthday, Unix seconds
    static constexpr const char* kEditHelp1 = "eh1";
    static constexpr const char* kEditHelp2 = "eh2";
    static constexpr const char* kHintWizard = "hw";
    static constexpr const char* kPreviewWizard = "prew";
    static constexpr const char* kFastPassWizard = "fpw";
    static constexpr const char* kFollowFb = "followFb";
    static constexpr const char* kRated = "rated";
    static constexpr const char* kPushToken = "token";

    static bool getBool(const std::string& key, bool defaultValue);
    static int getInt(const std::string& key, int defaultValue);
    // Empty when absent.
    static std::string getString(const std::string& key);
    static void set(const std::string& key, bool value);
    static void set(const std::string& key, int value);
    static void set(const std::string& key, const std::string& value);
    static void set(const std::string& key, const char* value) { set(key, std::string(value)); }

    static bool isMusicOn(bool defaultValue = true);
    // Switching on starts the home track, switching off stops the music.
    static void setMusicOn(bool on);
    static bool isSoundOn();
    static void setSoundOn(bool on);

    // The chosen language (a `kLanguage` value), or the device's when none was chosen.
    static int getLang();
    static void setLang(int language);

    // Whole days since the first launch, rounded toward zero and never below 0; 0 before any launch.
    static int getLaunchDays();
    // The player's age in whole years in local time; -1 when no birthday is stored or it is not in the
    // past.
    static int getUserAge();
};

} // namespace game
