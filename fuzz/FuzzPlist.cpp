// Property lists as sprite sheets and particle emitters come in, and the particle reader of their
// dictionaries.
#include "fuzz/FuzzGame.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/util/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    eng::PlistValue root = eng::PlistValue::parse(fuzz::text(data, size));
    if (root.isDict()) {
        eng::ParticleSystem::Config config;
        eng::ParticleSystem::parseConfig(root, config);
        for (const auto& [key, value] : root.asDict()) {
            value.asInteger();
            value.asReal();
            float x, y, w, h;
            eng::parsePlistRect(value.asString(), x, y, w, h);
            eng::parsePlistPair(value.asString(), x, y);
        }
    }
    return 0;
}
