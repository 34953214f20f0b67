// The packaged resources in the build's res/ directory: every atlas, particle file and sound the game
// names is there and loads with the engine's own readers.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/util/Plist.h"
#include "tools/respack/Image.h"
#include "tests/support/SavedSearchPaths.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRes = TESSALY_RES_DIR;
const char* const kSheets[] = {"v2", "splash", "pet", "pet2", "flags", "shop", "gallery"};

// The engine reading from the build's resource directory, with a null renderer for textures.
class EngineResources : public testing::Test {
protected:
    // Both caches are singletons that outlive a test, so they are emptied before each one;
    // otherwise a sheet loaded earlier could answer in place of the file in the build's directory.
    void SetUp() override {
        searchPaths_.use({kRes.string()});
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        eng::TextureCache::getInstance().removeAllTextures();
    }
    // Runs before the fixture's members are destroyed, so the cached frames and textures go while
    // renderer_ still exists.
    void TearDown() override {
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        eng::TextureCache::getInstance().removeAllTextures();
    }

    eng::Renderer renderer_;
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace

TEST_F(EngineResources, EverySheetLoadsAndEveryFrameLiesInsideItsTexture) {
    auto& cache = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : kSheets) {
        SCOPED_TRACE(sheet);
        std::string plist = std::string("res/") + sheet + ".plist";
        ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
        eng::PlistValue root = eng::PlistValue::load(plist);
        EXPECT_EQ(root["metadata"]["format"].asInteger(), 2);
        respack::Image pixels;
        std::string error;
        ASSERT_TRUE(
            respack::Image::loadPng((kRes / "res" / (std::string(sheet) + ".png")).string(), pixels, error))
            << error;
        const auto& frames = root["frames"].asDict();
        ASSERT_FALSE(frames.empty());
        for (const auto& [name, entry] : frames) {
            eng::SpriteFrame* frame = cache.getSpriteFrameByName(name);
            ASSERT_TRUE(frame) << name;
            const eng::Rect& r = frame->rect();
            // The rect holds the sprite's upright size, while a rotated frame lies on its side in
            // the sheet: a 40 x 10 sprite marked as rotated covers 10 x 40 pixels there.
            float w = frame->isRotated() ? r.size.height : r.size.width;
            float h = frame->isRotated() ? r.size.width : r.size.height;
            eng::Texture* texture = frame->texture();
            ASSERT_TRUE(texture) << name;
            EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + w <= texture->pixelsWide() &&
                        r.origin.y + h <= texture->pixelsHigh())
                << name;
            // A frame is blank when no pixel in it has any alpha; both loops stop at the first one
            // that has.
            bool visible = false;
            for (int y = int(r.origin.y); y < int(r.origin.y + h) && !visible; ++y)
                for (int x = int(r.origin.x); x < int(r.origin.x + w) && !visible; ++x)
                    visible = pixels.pixel(x, y)[3] > 0;
            EXPECT_TRUE(visible) << name << " is blank";
        }
    }
}

// Every emitter loads in the engine's particle system with its texture and, run for a while, shows
// particles: the bursts emit most of their particles within their short duration.
TEST_F(EngineResources, EveryParticleFileLoadsAndEmits) {
    // The number beside each file is the least that its peak particle count must reach within the
    // simulated second.
    const std::pair<const char*, size_t> emitters[] = {
        {"res/particle_star.plist", 5}, {"res/pin.plist", 12}, {"res/particle_done.plist", 100},
        {"res/particle_reward.plist", 40}, {"res/particle_shop.plist", 4}, {"res/particle_entry.plist", 3},
        {"particle/coffee.plist", 4}};
    for (auto [name, atLeast] : emitters) {
        SCOPED_TRACE(name);
        eng::AutoreleasePool pool;
        eng::RefPtr<eng::ParticleSystem> emitter = eng::ParticleSystem::create(name);
        ASSERT_TRUE(emitter);
        ASSERT_TRUE(emitter->getTexture());
        const auto& config = emitter->getConfig();
        EXPECT_GT(config.maxParticles, 0);
        EXPECT_GT(config.life, 0.f);
        EXPECT_TRUE(config.duration == eng::ParticleSystem::kDurationInfinity || config.duration > 0.f);
        // Sixty steps of 1/60 s make one simulated second. The peak is kept rather than the final
        // count, since a short burst may have emitted and lost its particles before the second is
        // over.
        size_t most = 0;
        for (int frame = 0; frame < 60; ++frame) {
            emitter->update(1.f / 60);
            most = std::max(most, emitter->getParticleCount());
        }
        EXPECT_GE(most, atLeast);
        EXPECT_LE(most, size_t(config.maxParticles));
    }
}

namespace {

// Decodes an MP3 with SDL_mixer into mono samples scaled to -1..1.
class MixerFixture : public ::testing::Test {
protected:
    // Runs once for the suite. The order matters: SDL's audio comes up first, then the MP3
    // decoder, then the mixer, whose format decides what a loaded sound is converted to.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // Mix_Init returns a mask of decoders, so the MP3 bit is tested rather than the whole
        // value.
        ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    // Gives an empty vector, with a failure recorded, when the file cannot be loaded; the callers'
    // length assertions then end the test before the samples are measured.
    std::vector<float> decode(const fs::path& path) {
        std::vector<float> samples;
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (!chunk) {
            ADD_FAILURE() << path << ": " << Mix_GetError();
            return samples;
        }
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        // The mixer may have opened with other settings than those asked for, and the cast to
        // Sint16 and the timing sums at 44100 hold only if it did not.
        Mix_QuerySpec(&frequency, &format, &channels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        EXPECT_EQ(frequency, 44100);
        EXPECT_EQ(channels, 1);
        const auto* data = reinterpret_cast<const Sint16*>(chunk->abuf);
        // alen counts bytes: 88200 bytes of 16-bit mono are 44100 samples, one second. With more
        // channels, only the first of each group would be kept.
        size_t count = chunk->alen / sizeof(Sint16) / channels;
        for (size_t i = 0; i < count; ++i)
            samples.push_back(data[i * channels] / 32768.0f);
        Mix_FreeChunk(chunk);
        return samples;
    }

    // Loudest sample in the first or last `seconds` of the sound, after the encoder's own silent
    // padding is stripped.
    static float edgePeak(const std::vector<float>& s, double seconds, bool atEnd) {
        // The kept range is [first, last). A sound below the threshold throughout shrinks it to
        // nothing, so n is 0 and the result is 0.
        size_t first = 0, last = s.size();
        while (first < last && std::fabs(s[first]) < 1e-3f)
            ++first;
        while (last > first && std::fabs(s[last - 1]) < 1e-3f)
            --last;
        // The window never exceeds what is left after stripping. At 44100 samples a second,
        // 0.00025 s is 11 samples, 0.001 s is 44 and 0.02 s is 882.
        size_t n = std::min(last - first, static_cast<size_t>(seconds * 44100));
        float peak = 0;
        for (size_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(s[atEnd ? last - 1 - i : first + i]));
        return peak;
    }

    // The tests use this as the yardstick for edgePeak, so their edge limits follow the loudness
    // of each sound instead of a fixed level.
    static float peak(const std::vector<float>& s) {
        float p = 0;
        for (float v : s)
            p = std::max(p, std::fabs(v));
        return p;
    }
};

} // namespace

TEST_F(MixerFixture, EveryEffectDecodesAndStartsAndEndsAtSilence) {
    for (const char* name : {"click", "win", "wizard_done", "dog_shout", "shit_clean", "cleaning", "cat",
                             "camera", "brick", "bus"}) {
        SCOPED_TRACE(name);
        auto samples = decode(kRes / "sfx" / (std::string(name) + ".mp3"));
        ASSERT_GT(samples.size(), 44100u / 50) << "at least 20 ms";
        EXPECT_LT(samples.size(), 44100u * 3) << "effects stay short";
        // The edge limits below are shares of this value: with a loudest sample of 0.5, the start
        // must stay under 0.1 and the end under 0.05.
        float loudest = peak(samples);
        EXPECT_GT(loudest, 0.1f) << "audible";
        EXPECT_LT(loudest, 0.95f) << "not clipping";
        // Sound rises from silence over a few milliseconds and has died away at the end: a click would
        // show as a loud first or last sample.
        EXPECT_LT(edgePeak(samples, 0.00025, false), 0.2f * loudest);
        EXPECT_LT(edgePeak(samples, 0.001, true), 0.1f * loudest);
    }
}

TEST_F(MixerFixture, MusicTracksLoopWithoutAClick) {
    for (const char* name : {"bg", "game"}) {
        SCOPED_TRACE(name);
        auto samples = decode(kRes / "sfx" / (std::string(name) + ".mp3"));
        // The length is counted in samples: 44100 * 8 = 352800 for eight seconds. An empty result
        // from decode fails here too.
        ASSERT_GT(samples.size(), 44100u * 8) << "a loop of several bars";
        float loudest = peak(samples);
        EXPECT_GT(loudest, 0.2f);
        // Where the end joins the start both sides are near silence, so the waveform is continuous.
        EXPECT_LT(edgePeak(samples, 0.02, true), 0.05f * loudest);
        EXPECT_LT(edgePeak(samples, 0.00025, false), 0.2f * loudest);
    }
}

TEST(PackagedResources, FontsComeWithTheirLicences) {
    for (const char* file :
         {"Quicksand-Regular.ttf", "Quicksand-Bold.ttf", "wqy-microhei.ttc", "NotoColorEmoji.ttf",
          "LICENSE-Quicksand.txt", "LICENSE-WenQuanYi-Micro-Hei.txt", "LICENSE-Noto-Color-Emoji.txt"}) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(kRes / "fonts" / file, ec), 100u) << file;
    }
}
