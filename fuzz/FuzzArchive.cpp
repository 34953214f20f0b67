// The built-in level archive: a ZIP file opened with its checks, its MessagePack index read into the
// built-in levels' list, and one entry read as a packaged picture.
#include "fuzz/FuzzGame.h"

#include "host/desktop/ZipArchive.h"

#include "game/library/BuiltinDataSource.h"
#include "game/model/LevelDataInternal.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    eng::AutoreleasePool pool;
    const std::string path = fuzz::writeScratch("builtin.dat", data, size);
    desktop::ZipArchive::Limits limits;
    limits.maxEntries = 64;
    limits.maxEntrySize = 1 << 20;
    if (auto index = desktop::ZipArchive::readEntry(path, "index", limits)) {
        auto* source = game::BuiltinDataSource::create();
        source->readIndex(eng::readMsgpack(*index));
    }
    if (auto entry = desktop::ZipArchive::readEntry(path, "1", limits))
        game::LevelDataInternal::fromMsgPack(*entry);
    return 0;
}
