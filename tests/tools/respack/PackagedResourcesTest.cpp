// The packaged resources in the build's res/ directory: every atlas, particle file and sound the game
// names is there and readable.
#include "tools/respack/Image.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kRes = TESSALY_RES_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The flat key → value pairs of a property-list dictionary, one level deep, as text.
std::map<std::string, std::string> plistValues(const std::string& body) {
    std::map<std::string, std::string> values;
    static const std::regex entry(
        R"(<key>([^<]*)</key>\s*(<(string|real|integer)>([^<]*)</\3>|<(true|false)/>))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), entry); it != std::sregex_iterator(); ++it)
        values[(*it)[1]] = (*it)[4].matched && (*it)[4].length() ? (*it)[4].str() : (*it)[5].str();
    return values;
}

struct AtlasFrame {
    std::string name;
    int x, y, w, h;
    bool rotated;
};

// The frames of a texture-packer plist (format 2), read with a plain pattern rather than the engine.
std::vector<AtlasFrame> atlasFrames(const std::string& plist) {
    std::vector<AtlasFrame> frames;
    static const std::regex frame(
        R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>\s*<key>offset</key>\s*<string>[^<]*</string>\s*<key>rotated</key>\s*<(true|false)/>)");
    for (auto it = std::sregex_iterator(plist.begin(), plist.end(), frame); it != std::sregex_iterator();
         ++it)
        frames.push_back({(*it)[1], std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]),
                          std::stoi((*it)[5]), (*it)[6] == "true"});
    return frames;
}

} // namespace

TEST(PackagedResources, EverySheetHasItsTextureAndEveryFrameLiesInsideIt) {
    for (const char* sheet : {"v2", "splash", "pet", "pet2", "flags", "shop", "gallery"}) {
        SCOPED_TRACE(sheet);
        std::string plist = readFile(kRes / "res" / (std::string(sheet) + ".plist"));
        ASSERT_FALSE(plist.empty());
        auto meta = plistValues(plist.substr(plist.find("<key>metadata</key>")));
        EXPECT_EQ(meta["format"], "2");
        ASSERT_EQ(meta["textureFileName"], std::string(sheet) + ".png");
        respack::Image texture;
        std::string error;
        ASSERT_TRUE(
            respack::Image::loadPng((kRes / "res" / meta["textureFileName"]).string(), texture, error))
            << error;
        EXPECT_EQ(meta["size"],
                  "{" + std::to_string(texture.width()) + "," + std::to_string(texture.height()) + "}");
        auto frames = atlasFrames(plist);
        size_t declared = 0;
        for (size_t at = plist.find("<key>frame</key>"); at != std::string::npos;
             at = plist.find("<key>frame</key>", at + 1))
            ++declared;
        ASSERT_GT(frames.size(), 0u);
        EXPECT_EQ(frames.size(), declared) << "every frame entry is complete";
        for (const auto& f : frames) {
            int w = f.rotated ? f.h : f.w, h = f.rotated ? f.w : f.h;
            EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + w <= texture.width() && f.y + h <= texture.height())
                << f.name;
            bool visible = false;
            for (int y = f.y; y < f.y + h && !visible; ++y)
                for (int x = f.x; x < f.x + w && !visible; ++x)
                    visible = texture.pixel(x, y)[3] > 0;
            EXPECT_TRUE(visible) << f.name << " is blank";
        }
    }
}

TEST(PackagedResources, EveryParticleFileHasAWorkingEmitter) {
    const char* required[] = {"maxParticles",
                              "duration",
                              "emitterType",
                              "angle",
                              "angleVariance",
                              "speed",
                              "gravityx",
                              "gravityy",
                              "particleLifespan",
                              "startParticleSize",
                              "finishParticleSize",
                              "startColorAlpha",
                              "finishColorAlpha",
                              "blendFuncSource",
                              "blendFuncDestination",
                              "textureFileName"};
    for (const char* name : {"particle_star.plist", "pin.plist", "particle_done.plist"}) {
        SCOPED_TRACE(name);
        auto values = plistValues(readFile(kRes / "res" / name));
        for (const char* key : required)
            EXPECT_TRUE(values.count(key)) << key;
        EXPECT_GT(std::stoi(values["maxParticles"]), 0);
        EXPECT_GT(std::stod(values["particleLifespan"]), 0.0);
        EXPECT_TRUE(values["emitterType"] == "0" || values["emitterType"] == "1");
        double duration = std::stod(values["duration"]);
        EXPECT_TRUE(duration == -1.0 || duration > 0.0) << "forever or a while";
        // The texture is resolved next to the particle file.
        respack::Image texture;
        std::string error;
        EXPECT_TRUE(
            respack::Image::loadPng((kRes / "res" / values["textureFileName"]).string(), texture, error))
            << error;
    }
}

namespace {

// Decodes an MP3 with SDL_mixer into mono samples scaled to -1..1.
class MixerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    std::vector<float> decode(const fs::path& path) {
        std::vector<float> samples;
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (!chunk) {
            ADD_FAILURE() << path << ": " << Mix_GetError();
            return samples;
        }
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        EXPECT_EQ(frequency, 44100);
        EXPECT_EQ(channels, 1);
        const auto* data = reinterpret_cast<const Sint16*>(chunk->abuf);
        size_t count = chunk->alen / sizeof(Sint16) / channels;
        for (size_t i = 0; i < count; ++i)
            samples.push_back(data[i * channels] / 32768.0f);
        Mix_FreeChunk(chunk);
        return samples;
    }

    // Loudest sample in the first or last `seconds` of the sound, after the encoder's own silent
    // padding is stripped.
    static float edgePeak(const std::vector<float>& s, double seconds, bool atEnd) {
        size_t first = 0, last = s.size();
        while (first < last && std::fabs(s[first]) < 1e-3f)
            ++first;
        while (last > first && std::fabs(s[last - 1]) < 1e-3f)
            --last;
        size_t n = std::min(last - first, static_cast<size_t>(seconds * 44100));
        float peak = 0;
        for (size_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(s[atEnd ? last - 1 - i : first + i]));
        return peak;
    }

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
