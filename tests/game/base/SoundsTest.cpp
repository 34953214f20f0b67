/*
 * Exercises which file belongs to each effect and track, and the rules for when they sound. Every
 * test gets its own directory of placeholder files, put first on the search path. Deleting a file
 * makes a later start of that track fail, which is how the tests tell a track that kept playing
 * from one that was started again. The switches in Settings decide whether a request to play has
 * any effect.
 */
#include "game/base/Sounds.h"

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "game/base/Settings.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/SavedSearchPaths.h"

using namespace game;

namespace {

// Sound files in a resource directory of the test's own (the silent engine does not decode them).
struct SoundsTest : testsupport::GameStorageFixture {
    void SetUp() override {
        GameStorageFixture::SetUp();
        auto& files = eng::FileUtils::getInstance();
        ASSERT_TRUE(files.createDirectory(pathOf("res/sfx")));
        // kClick and kTap share one file, so it is simply written twice with the same content.
        for (int type = 0; type < Sounds::kEffectCount; ++type)
            addResource(Sounds::getEffectFile(Sounds::EffectType(type)));
        addResource(Sounds::getMusicFile(false));
        addResource(Sounds::getMusicFile(true));
        searchPaths_.putFirst(pathOf("res"));
    }
    // The audio engine is shared by all tests in the process, so music and effects are stopped
    // here or they would carry over into the next one. This comes before the base fixture's own
    // teardown.
    void TearDown() override {
        Sounds::stopBackgroundMusic();
        eng::AudioEngine::getInstance().stopAllEffects();
        GameStorageFixture::TearDown();
    }
    void addResource(const std::string& name) {
        // A fatal assertion leaves only this helper; the calling test goes on, though it is marked
        // as failed.
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf("res/" + name), "sound"));
    }
    void removeResource(const std::string& name) {
        ASSERT_TRUE(eng::FileUtils::getInstance().remove(pathOf("res/" + name)));
    }

    eng::AudioEngine& audio = eng::AudioEngine::getInstance();
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace

TEST_F(SoundsTest, EffectTable) {
    const std::pair<Sounds::EffectType, const char*> table[] = {
        {Sounds::kClick, "sfx/click.mp3"},
        {Sounds::kTap, "sfx/click.mp3"},
        {Sounds::kWin, "sfx/win.mp3"},
        {Sounds::kWizardDone, "sfx/wizard_done.mp3"},
        {Sounds::kDogShout, "sfx/dog_shout.mp3"},
        {Sounds::kShitClean, "sfx/shit_clean.mp3"},
        {Sounds::kCleaning, "sfx/cleaning.mp3"},
        {Sounds::kCat, "sfx/cat.mp3"},
        {Sounds::kCamera, "sfx/camera.mp3"},
        {Sounds::kBrick, "sfx/brick.mp3"},
        {Sounds::kBus, "sfx/bus.mp3"},
    };
    for (auto [type, file] : table)
        EXPECT_STREQ(Sounds::getEffectFile(type), file) << type;
    // 11 is one past the last type in the table. The result must be an empty string, since
    // EXPECT_STREQ treats a null pointer as different from "".
    EXPECT_STREQ(Sounds::getEffectFile(Sounds::EffectType(11)), "");
    EXPECT_STREQ(Sounds::getMusicFile(true), "sfx/game.mp3");
    EXPECT_STREQ(Sounds::getMusicFile(false), "sfx/bg.mp3");
}

TEST_F(SoundsTest, EffectsPlayOnlyWithSoundOnAndStopByType) {
    Sounds::preloadEffects();
    Sounds::playEffect(Sounds::kBus, true);
    // The id is saved before the stop, because afterwards getPlayId returns the invalid id and the
    // engine could no longer be asked about this playback.
    const int bus = Sounds::getPlayId(Sounds::kBus);
    ASSERT_NE(bus, eng::AudioEngine::kInvalidPlayId);
    EXPECT_TRUE(audio.isEffectPlaying(bus));
    Sounds::stopEffect(Sounds::kBus);
    EXPECT_FALSE(audio.isEffectPlaying(bus));
    EXPECT_EQ(Sounds::getPlayId(Sounds::kBus), eng::AudioEngine::kInvalidPlayId);

    Settings::setSoundOn(false);
    // kCleaning has not been played before in this test, so an invalid id means the request was
    // refused.
    Sounds::playEffect(Sounds::kCleaning, true);
    EXPECT_EQ(Sounds::getPlayId(Sounds::kCleaning), eng::AudioEngine::kInvalidPlayId);
}

TEST_F(SoundsTest, MusicDoesNotRestartWhenAlreadyPlaying) {
    Sounds::playBackgroundMusic(false);
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    // Starting the track again would now fail and leave silence; asking for it again must not restart it.
    removeResource(Sounds::getMusicFile(false));
    Sounds::playBackgroundMusic(false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    // A paused track counts as playing: it stays paused for whoever paused it.
    Sounds::pauseMusic();
    Sounds::playBackgroundMusic(false);
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    Sounds::resumeMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(SoundsTest, TheOtherTrackReplacesTheCurrentOne) {
    Sounds::playBackgroundMusic(false);
    // With its file gone the new track cannot start, so silence proves that the old one is stopped
    // and not kept as a fallback.
    removeResource(Sounds::getMusicFile(true));
    Sounds::playBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "the home track stopped for the missing game track";

    addResource(Sounds::getMusicFile(true));
    // The failed attempt must not be remembered as the current track, or this call would be taken
    // for a repeat and stay silent.
    Sounds::playBackgroundMusic(true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    Sounds::stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SoundsTest, MusicSwitchedOffPlaysNothing) {
    // Writes the stored value directly, without setMusicOn, which would also stop or start the
    // music itself.
    Settings::set(Settings::kMusicOn, false);
    Sounds::playBackgroundMusic(false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}
