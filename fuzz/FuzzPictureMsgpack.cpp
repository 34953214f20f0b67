// The MessagePack readers of packaged pictures: small levels and big multi-slice puzzles.
#include "fuzz/FuzzGame.h"

#include "game/library/BigLevel.h"
#include "game/model/LevelDataInternal.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    eng::AutoreleasePool pool;
    std::vector<uint8_t> bytes = fuzz::bytes(data, size);
    game::LevelDataInternal::fromMsgPack(bytes);
    // The parity of the size picks the last argument, so inputs reach both settings: 10 bytes pass
    // true, 11 pass false. A null result ends the run here.
    if (game::BigLevel* big = game::BigLevel::fromMsgPack(1, bytes, size % 2 == 0)) {
        for (int frame = 0; frame < big->getFrameCount(); ++frame)
            big->getColor(0, 0, frame);
        // Both loop bounds come from the picture just read, never from the input size.
        for (int i = 0; i < big->getSliceCount(); ++i)
            big->getSlice(i).getPixelCount();
    }
    return 0;
}
