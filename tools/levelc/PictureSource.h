#pragma once

#include "tools/levelc/Diagnostics.h"
#include "tools/levelc/SourceReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace levelc {

// What level and big-puzzle sources share: the file, the id, the animation speed, the cutter's seed and
// the picture grids, one per frame, with the checks that hold for every picture.
struct PictureSource {
    static constexpr char kEmptyCell = '.';

    std::string file;
    int id = 0;
    int idLine = 0;
    float speed = 0.5f;
    std::optional<uint32_t> seed; // the cutter's seed; the id when absent
    std::vector<SourceGrid> frames;

    uint32_t cutSeed() const { return seed ? *seed : uint32_t(id); }
    int width() const { return frames.empty() ? 0 : frames.front().width(); }
    int height() const { return frames.empty() ? 0 : frames.front().height(); }

    // A symbol that can name a colour: '.' is an empty cell, and '#' or ':' would read as a comment or a
    // key.
    static bool isColorSymbol(char c) { return c != kEmptyCell && c != '#' && c != ':'; }

    // Reads a "speed:" or "seed:" line into the fields, reporting a bad value; false for any other key.
    bool readPictureKey(const SourceItem& item, Diagnostics& diagnostics);
    // Checks that every frame has the first frame's size and cells and only symbols `isKnown` accepts;
    // false with the faults reported. The first frame must have rows.
    bool checkFrames(const std::function<bool(char)>& isKnown, Diagnostics& diagnostics) const;
};

} // namespace levelc
