/*
 * Tests the stored settings and what is worked out from them: days since the first launch, the
 * user's age, the language and whether the home track plays. The results depend on three inputs
 * that the tests control: the stored values, the clock, and the device language reported by the
 * recording host. Cases run from nothing stored to a stored value, because the defaults are part
 * of the contract.
 */
#include "game/base/Settings.h"

#include "engine/base/Clock.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/base/Language.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

using game::Settings;

namespace {

struct SettingsTest : testsupport::GameStorageFixture {};

} // namespace

TEST_F(SettingsTest, SetsAreOnDiskAtOnce) {
    Settings::set(Settings::kHintWizard, true);
    Settings::set(Settings::kLaunchTime, 1767268800);
    Settings::set(Settings::kPushToken, "abc");
    // A second UserDefault on the same file sees the values with no flush in between. It reads by
    // the literal keys, so changing a key's text fails here, as it would lose values already saved
    // under the old one.
    eng::UserDefault reopened(pathOf("UserDefault.json"));
    EXPECT_TRUE(reopened.getBool("hw"));
    EXPECT_EQ(reopened.getInt("launch"), 1767268800);
    EXPECT_EQ(reopened.getString("token"), "abc");

    EXPECT_EQ(Settings::getString("absent"), "");
    EXPECT_TRUE(Settings::isSoundOn());
    EXPECT_TRUE(Settings::isMusicOn());
    EXPECT_FALSE(Settings::isMusicOn(false)) << "the caller's default while nothing is stored";
}

TEST_F(SettingsTest, LaunchDaysCountWholeDaysSinceTheFirstLaunch) {
    const int64_t first = 1767268800;
    EXPECT_EQ(Settings::getLaunchDays(), 0) << "before any launch";
    Settings::set(Settings::kFirstLaunchTime, int(first));
    // A day is 86400 seconds and part of one does not count: 30 days less one second gives 29. A
    // clock set back before the first launch gives 0, not a negative count.
    const std::pair<int64_t, int> cases[] = {
        {first, 0},       {first + 86399, 0},     {first + 86401, 1},
        {first - 500, 0}, {first + 7 * 86400, 7}, {first + 30 * 86400 - 1, 29},
    };
    for (auto [now, days] : cases) {
        eng::Clock::setNow(double(now));
        EXPECT_EQ(Settings::getLaunchDays(), days) << now - first;
    }
}

TEST_F(SettingsTest, UserAgeInWholeYearsOfLocalTime) {
    EXPECT_EQ(Settings::getUserAge(), -1) << "no birthday";
    Settings::set(Settings::kBirthDay, int(localTime(2016, 6, 15, 9)));
    // The calendar date decides, not the hour: born at 9:00 on 15 June 2016, the user turns 10 at
    // midnight on 15 June 2026. A clock at or before the moment of birth gives -1, the same as no
    // birthday, while the next day gives 0.
    const std::pair<int64_t, int> cases[] = {
        {localTime(2026, 6, 14, 23, 59, 59), 9},
        {localTime(2026, 6, 15, 0), 10},
        {localTime(2026, 12, 31, 12), 10},
        {localTime(2026, 5, 20, 12), 9},
        {localTime(2016, 6, 16, 9), 0},
        {localTime(2016, 6, 15, 9), -1},
        {localTime(2010, 1, 1), -1},
    };
    for (auto [now, age] : cases) {
        eng::Clock::setNow(double(now));
        EXPECT_EQ(Settings::getUserAge(), age) << now;
    }
}

TEST_F(SettingsTest, LanguageFollowsTheDeviceUntilOneIsChosen) {
    testsupport::RecordingHost host;
    const std::pair<const char*, int> devices[] = {
        {"zh", game::kLanguageChinese},      {"en", game::kLanguageEnglish}, {"ja", game::kLanguageJapanese},
        {"ZH-Hans", game::kLanguageChinese}, {"", game::kLanguageEnglish},   {"xx", game::kLanguageEnglish},
    };
    // Nothing is chosen yet, so each new answer from the host must show at once; a remembered
    // first answer would fail. "ZH-Hans" shows that neither capitals nor the script suffix hide
    // Chinese, and unknown or empty codes fall back to English.
    for (auto [code, language] : devices) {
        host.setText("getLanguage", code);
        EXPECT_EQ(Settings::getLang(), language) << code;
    }
    host.setText("getLanguage", "zh");
    Settings::setLang(game::kLanguageEnglish);
    EXPECT_EQ(Settings::getLang(), game::kLanguageEnglish);
    Settings::setLang(-1);
    EXPECT_EQ(Settings::getLang(), game::kLanguageChinese) << "-1 follows the device again";
}

TEST_F(SettingsTest, MusicSwitchStartsAndStopsTheHomeTrack) {
    auto& files = eng::FileUtils::getInstance();
    testsupport::SavedSearchPaths searchPaths;
    ASSERT_TRUE(files.createDirectory(pathOf("res/sfx")));
    ASSERT_TRUE(files.writeText(pathOf("res/sfx/bg.mp3"), "not decoded by the silent engine"));
    searchPaths.putFirst(pathOf("res"));
    auto& audio = eng::AudioEngine::getInstance();

    // The switch acts at once as well as being stored, which is why the track's file must already
    // be on the search path.
    Settings::setMusicOn(true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    Settings::setMusicOn(false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_FALSE(Settings::isMusicOn());
}
