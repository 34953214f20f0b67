// The picture reader of level JSON (published and drafted levels).
#include "fuzz/FuzzGame.h"

#include "game/model/LevelDataInternal.h"

#include "engine/base/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    eng::AutoreleasePool pool;
    game::LevelDataInternal::fromJsonText(fuzz::text(data, size));
    return 0;
}
