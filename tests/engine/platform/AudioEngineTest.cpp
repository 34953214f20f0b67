/*
 * Runs one set of checks against two audio engines, the silent one and the SDL2_mixer one, so that
 * game code can use either through AudioEngine. The fixture writes small generated WAV files into
 * a temporary directory and makes it the search path, which is why sounds are named relative to
 * it. checkBookkeeping then walks a single engine through effects, unloading, music and volumes in
 * sequence, each step relying on the state left by the one before. The last test covers the choice
 * made by the shared instance.
 */
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MixerAudioEngine.h"
#include "engine/platform/SilentAudioEngine.h"

#include "tests/support/SavedSearchPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

using namespace eng;

namespace {

// A mono 16-bit PCM WAV file of a quiet tone.
std::vector<uint8_t> toneWav(double seconds) {
    const uint32_t rate = 22050;
    // The cast drops a fraction: 0.05 s gives 1102.5, so 1102 samples and 2204 bytes of sound
    // data.
    const uint32_t samples = uint32_t(seconds * rate);
    std::vector<uint8_t> out;
    // WAV numbers are little-endian, so the low byte goes first whatever the host's order: 22050
    // is 0x5622 and is written as 22 56 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    text("RIFF");
    // The RIFF size leaves out its own eight-byte header. The 36 is 4 bytes for WAVE, 24 for the
    // whole fmt chunk and 8 for the data chunk's header.
    put32(36 + samples * 2);
    text("WAVE");
    text("fmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    // Bytes per second: one channel of two-byte samples, so 44100. The next two fields, 2 bytes
    // per frame and 16 bits per sample, must agree with it.
    put32(rate * 2);
    put16(2);
    put16(16);
    text("data");
    put32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        put16(uint16_t(int16_t(3000 * std::sin(i * 2 * M_PI * 440 / rate))));
    return out;
}

// Each test gets a resource directory with two sounds.
struct AudioEngineTest : testing::Test {
    // Declared before searchPaths_ and so destroyed after it: the directory outlives the object
    // that handles the search paths.
    testsupport::TempDir dir;
    testsupport::SavedSearchPaths searchPaths_;

    void SetUp() override {
        auto& files = FileUtils::getInstance();
        ASSERT_TRUE(files.createDirectory(dir.str() + "sfx"));
        ASSERT_TRUE(files.writeBytes(dir.str() + "sfx/click.wav", toneWav(0.05)));
        ASSERT_TRUE(files.writeBytes(dir.str() + "sfx/music.wav", toneWav(2.0)));
        ASSERT_TRUE(files.writeText(dir.str() + "sfx/broken.wav", "not a sound"));
        searchPaths_.use({dir.str()});
    }

    // The same checks on either engine: ids, stops, unloading, the music states and volumes.
    void checkBookkeeping(AudioEngine& audio) {
        int first = audio.playEffect("sfx/click.wav");
        // Looped, so the later checks that it plays cannot fail just because a 0.05 s sound has
        // run out.
        int looped = audio.playEffect("sfx/click.wav", /*loop=*/true, -0.5f, 0.8f);
        int other = audio.playEffect("sfx/click.wav", true, 3.f, -2.f); // clamped, still plays
        ASSERT_NE(first, AudioEngine::kInvalidPlayId);
        EXPECT_GT(looped, first) << "ids are fresh for every play";
        EXPECT_GT(other, looped);
        EXPECT_TRUE(audio.isEffectPlaying(looped));
        EXPECT_EQ(audio.playEffect("sfx/missing.wav"), AudioEngine::kInvalidPlayId);
        EXPECT_FALSE(audio.isEffectPlaying(AudioEngine::kInvalidPlayId));

        audio.stopEffect(looped);
        EXPECT_FALSE(audio.isEffectPlaying(looped));
        EXPECT_TRUE(audio.isEffectPlaying(other)) << "stopping one play leaves the others";
        audio.stopEffect(looped); // twice is fine
        audio.stopAllEffects();
        EXPECT_FALSE(audio.isEffectPlaying(other));

        EXPECT_TRUE(audio.preloadEffect("sfx/click.wav"));
        EXPECT_FALSE(audio.preloadEffect("sfx/missing.wav"));
        // Looping again, so that only the unload can explain why this play has ended.
        int again = audio.playEffect("sfx/click.wav", true);
        audio.unloadEffect("sfx/click.wav");
        EXPECT_FALSE(audio.isEffectPlaying(again)) << "unloading stops its plays";
        EXPECT_NE(audio.playEffect("sfx/click.wav"), AudioEngine::kInvalidPlayId) << "and it loads again";

        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        ASSERT_TRUE(audio.playBackgroundMusic("sfx/music.wav"));
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.pauseBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        EXPECT_TRUE(audio.isBackgroundMusicPaused());
        audio.resumeBackgroundMusic();
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        // The track resumed above is still playing at this point, so a failed start also ends the
        // previous music instead of letting it carry on.
        EXPECT_FALSE(audio.playBackgroundMusic("sfx/missing.wav"));
        EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "a failed play leaves no track";
        ASSERT_TRUE(audio.playBackgroundMusic("sfx/music.wav"));
        audio.stopBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.resumeBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume does not restart a stopped track";

        audio.setEffectsVolume(0.25f);
        // Volumes are limited to 1, so 7 reads back as 1. The 0.25 above is exact in binary, which
        // makes the equality check on floats sound.
        audio.setBackgroundMusicVolume(7.f);
        EXPECT_EQ(audio.getEffectsVolume(), 0.25f);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    }
};

} // namespace

TEST_F(AudioEngineTest, SilentEngineKeepsTheBookkeeping) {
    SilentAudioEngine audio;
    EXPECT_STREQ(audio.name(), "silent");
    checkBookkeeping(audio);
    int once = audio.playEffect("sfx/click.wav");
    EXPECT_NE(once, AudioEngine::kInvalidPlayId);
    EXPECT_FALSE(audio.isEffectPlaying(once)) << "a single effect ends at once when silent";
}

TEST_F(AudioEngineTest, MixerEngineOnTheDummyDriver) {
    std::string error;
    auto audio = MixerAudioEngine::open(error);
    // Opening can fail on a machine without a usable device. The test is then skipped with the
    // reason rather than failed.
    if (!audio)
        GTEST_SKIP() << "no audio device: " << error;
    EXPECT_STREQ(audio->name(), "SDL2_mixer");
    checkBookkeeping(*audio);
    EXPECT_EQ(audio->playEffect("sfx/broken.wav"), AudioEngine::kInvalidPlayId) << "undecodable file";
    EXPECT_FALSE(audio->playBackgroundMusic("sfx/broken.wav"));

    // Uses the two-second file as an effect, because the short click could end before the check on
    // a slow machine.
    int once = audio->playEffect("sfx/music.wav");
    EXPECT_TRUE(audio->isEffectPlaying(once)) << "a two-second effect is still sounding";
}

TEST_F(AudioEngineTest, SharedEngineIsSilentOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Drops any shared engine an earlier test may have created, so that the one asked for next
    // starts with the driver variable already set.
    AudioEngine::end();
    EXPECT_STREQ(AudioEngine::getInstance().name(), "silent");
    EXPECT_NE(AudioEngine::getInstance().playEffect("sfx/click.wav"), AudioEngine::kInvalidPlayId);
    AudioEngine::end();
}
