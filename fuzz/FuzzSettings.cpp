// The settings store's file (JSON of plain values), read as at start and then read through its getters.
#include "fuzz/FuzzGame.h"

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    const std::string path = fuzz::writeScratch("settings.json", data, size);
    eng::UserDefault store(path);
    for (const char* key : {"lang", "sound", "music", "launchTime", "birthday", "a", ""}) {
        store.getBool(key);
        store.getInt(key, 3);
        store.getFloat(key, 1.5f);
        store.getString(key, "x");
    }
    return 0;
}
