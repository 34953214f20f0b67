#pragma once

#include "tools/levelc/Diagnostics.h"
#include "tools/levelc/PictureSource.h"
#include "tools/levelc/SourceReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace levelc {

// One slice of a big puzzle as its source gives it: a rectangle of the picture in picture cells (x from
// the left, y from the bottom, like the game's cells) and how many small slices it is cut into.
struct BigSliceSource {
    int line = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int pieces = 0;                // 0: the puzzle's default count
    std::optional<uint32_t> color; // 0xAARRGGBB; computed from the slice's cells when absent
};

// A big puzzle: a picture larger than the board with its own 32-bit palette, its slices in playing
// order and its descriptions. Reading checks what needs only the file; building checks the slices.
struct BigSource : PictureSource {
    static constexpr int kMaxId = 7;

    int pieces = 0; // small slices per slice unless a slice says otherwise
    std::string descEn;
    std::string descZh;
    std::vector<uint32_t> palette;    // entry k - 1 is palette colour k, 0xFFRRGGBB
    std::map<char, int> paletteIndex; // symbol -> palette colour k (1-based)
    std::vector<BigSliceSource> slices;
    // The palette colour k of picture cell (x, y), y from the bottom; 0 for an empty cell.
    int colorAt(int frame, int x, int y) const;

    static bool read(const std::string& file, const std::string& text, BigSource& out,
                     Diagnostics& diagnostics);
};

} // namespace levelc
