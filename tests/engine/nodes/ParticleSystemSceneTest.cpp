/*
 * Writes particle emitter files to a temporary directory, loads them through the search paths and
 * runs the emitters in a headless scene. The helpers build such a file as text: gzip and base64
 * turn a PNG into the embedded texture form, and emitterFile places it in the plist. The test then
 * checks the parsed settings, and steps time to see a finite emitter finish and leave while an
 * endless one keeps going.
 */
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/SavedSearchPaths.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace eng;

namespace {

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Joins three bytes into 24 bits, with missing ones as zero, and cuts them into four 6-bit
        // indices. A lone 0xFF gives 0xFF0000, indices 63 and 48, and so "/w==".
        uint32_t v = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                     (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The spare 128 bytes cover the wrapper and data that does not shrink, as PNG data hardly
    // does, so for small inputs a single deflate call with Z_FINISH is enough.
    std::vector<uint8_t> out(data.size() + 128);
    // deflate only reads its input; the cast is there for zlib's non-const pointer.
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer down to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string emitterFile(const std::string& textureName, const std::string& embedded, int emitterType,
                        float duration) {
    char numbers[2048];
    // The format takes duration before emitterType, the reverse of the parameter order. Only these
    // two short numbers go through the fixed buffer; the embedded data can be of any length and is
    // joined as a string below.
    std::snprintf(numbers, sizeof numbers, R"(
    <key>maxParticles</key><integer>40</integer>
    <key>duration</key><real>%g</real>
    <key>emitterType</key><integer>%d</integer>
    <key>angle</key><real>90</real><key>angleVariance</key><real>10</real>
    <key>speed</key><real>100</real><key>speedVariance</key><real>0</real>
    <key>particleLifespan</key><real>0.5</real><key>particleLifespanVariance</key><real>0</real>
    <key>startParticleSize</key><real>10</real><key>finishParticleSize</key><real>2</real>
    <key>maxRadius</key><real>50</real><key>minRadius</key><real>0</real>
    <key>rotatePerSecond</key><real>180</real>
    <key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>
    <key>finishColorAlpha</key><real>0</real>
    <key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>)",
                  duration, emitterType);
    return std::string("<plist><dict>") + numbers + "<key>textureFileName</key><string>" + textureName +
           "</string>" +
           (embedded.empty() ? "" : "<key>textureImageData</key><string>" + embedded + "</string>") +
           "</dict></plist>";
}

} // namespace

TEST(ParticleSystemScene, ReadsEmitterFilesWithNamedOrEmbeddedTextures) {
    HeadlessApp app;
    testsupport::TempDir dir;
    testsupport::SavedSearchPaths searchPaths;
    // Lets the bare file names below, and the texture name inside the plist, be found in the
    // temporary directory.
    searchPaths.use({dir.str()});
    // 4 x 4 x 4 bytes of white. The embedded picture is 6 wide instead, so the texture's width
    // tells which of the two was loaded.
    Image(4, 4, std::vector<uint8_t>(64, 255)).save((dir.path() / "dot.png").string(), Image::Format::kPNG);
    // The embedded form: base64 of a gzip-compressed PNG, used when the named file is absent.
    Image(6, 6, std::vector<uint8_t>(144, 255)).save((dir.path() / "tmp.png").string(), Image::Format::kPNG);
    std::ifstream in(dir.path() / "tmp.png", std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(dir.path() / "named.plist") << emitterFile("dot.png", "", 0, -1);
    std::ofstream(dir.path() / "embedded.plist") << emitterFile("absent.png", base64(gzip(png)), 1, 0.3f);
    std::ofstream(dir.path() / "broken.plist") << "<plist><dict><key>maxParticles</key></dict></plist>";

    ParticleSystem* named = ParticleSystem::create("named.plist");
    RefPtr<ParticleSystem> embedded = ParticleSystem::create("embedded.plist"); // outlives its removal
    ASSERT_TRUE(named);
    ASSERT_TRUE(embedded);
    EXPECT_EQ(named->getTexture()->pixelsWide(), 4);
    EXPECT_EQ(embedded->getTexture()->pixelsWide(), 6);
    EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);

    const ParticleSystem::Config& config = embedded->getConfig();
    EXPECT_EQ(config.mode, ParticleSystem::Mode::kRadius);
    EXPECT_EQ(config.maxParticles, 40);
    // In radius mode the file's maxRadius is the radius at which particles start.
    EXPECT_FLOAT_EQ(config.startRadius, 50.f);
    // Premultiplied textures: source-alpha blending becomes "one".
    EXPECT_EQ(config.blend.src, blend::kOne);
    EXPECT_EQ(config.blend.dst, blend::kOne);
    // 40 particles / 0.5 s = 80 per second.
    EXPECT_FLOAT_EQ(embedded->getEmissionRate(), 80.f); // max / life

    Scene* scene = Scene::create();
    scene->addChild(named);
    embedded->setAutoRemoveOnFinish(true);
    scene->addChild(embedded.get());
    app.runScene(scene);
    // Still within the finite emitter's 0.3 s: at 80 per second each has emitted about 20.
    app.advance(0.25);
    EXPECT_GT(named->getParticleCount(), 10u);
    EXPECT_GT(embedded->getParticleCount(), 10u);
    // Now at 1.25 s. The finite emitter stopped at 0.3 s and its last particles died 0.5 s later,
    // at about 0.8 s.
    app.advance(1.0);
    // The finite emitter stopped, its particles died and it left the scene; the endless one goes on.
    EXPECT_EQ(embedded->getParent(), nullptr);
    EXPECT_TRUE(named->isActive());
    EXPECT_LE(named->getParticleCount(), 40u);
    // Only the endless emitter is left to supply these quads.
    EXPECT_GT(app.renderer().lastFrameStats().quads, 10);
}
