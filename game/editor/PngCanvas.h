#pragma once

#include "game/editor/EditorCanvas.h"

#include "engine/render/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// A canvas read from a PNG, or why it could not be (a kString key).
struct PngImport {
    EditorCanvas canvas;
    int error = 0;
};

// PNG pictures in and out of the editor. Import: a strip whose height is a whole multiple s of 18 and
// whose width a whole multiple of 16 s is read cell by cell as frames side by side (what export writes);
// any other picture is scaled to fit the 16 x 18 board (centred, aspect kept), each cell the average of
// its opaque pixels and empty when fewer than half of them are opaque. Colours go to the nearest palette
// colour. Export: frames side by side, kExportCellPixels per cell, empty cells transparent.
class PngCanvas {
public:
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxSide = 4096;
    static constexpr int kMaxFrames = 32;
    static constexpr int kExportCellPixels = 16;

    static PngImport import(const std::vector<uint8_t>& bytes);
    static eng::Image exportImage(const EditorCanvas& canvas, int cellPixels = kExportCellPixels);
    // The palette colour (1..20) nearest to an RGB colour.
    static uint8_t nearestColor(uint8_t r, uint8_t g, uint8_t b);
    // A file name made of the letters, digits, '-' and '_' of `name` ("drawing" when none is left).
    static std::string exportFileName(const std::string& name);
};

} // namespace game
