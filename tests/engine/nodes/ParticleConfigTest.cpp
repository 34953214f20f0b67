/*
 * Feeds parseConfig numbers that its fields cannot hold or use and checks that they end at a
 * limit, or at the default for NaN, while parsing still succeeds.
 */
#include "engine/nodes/ParticleSystem.h"
#include "engine/util/Plist.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(ParticleConfig, NumbersBeyondTheirFieldsAreClamped) {
    // A damaged emitter file: reals beyond a float, a count beyond any use.
    eng::PlistValue dict = eng::PlistValue::parse(
        "<plist><dict><key>maxParticles</key><real>1e12</real><key>angle</key><real>1e300</real>"
        "<key>speed</key><real>-1e300</real><key>startColorRed</key><real>1e300</real>"
        "<key>particleLifespan</key><string>nan</string></dict></plist>");
    eng::ParticleSystem::Config config;
    // Read before parsing, since the default is what the NaN lifespan has to leave in place.
    const float life = config.life;
    ASSERT_TRUE(eng::ParticleSystem::parseConfig(dict, config));
    EXPECT_EQ(config.maxParticles, eng::ParticleSystem::kMaxParticles);
    EXPECT_EQ(config.angle, FLT_MAX);
    EXPECT_EQ(config.speed, -FLT_MAX);
    EXPECT_EQ(config.startColor.r, FLT_MAX);
    EXPECT_EQ(config.life, life) << "NaN keeps the default";

    // config still holds kMaxParticles from the first parse, so the 0 comes from clamping -5.
    dict = eng::PlistValue::parse("<plist><dict><key>maxParticles</key><integer>-5</integer></dict></plist>");
    ASSERT_TRUE(eng::ParticleSystem::parseConfig(dict, config));
    EXPECT_EQ(config.maxParticles, 0);
}
