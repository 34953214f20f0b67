#pragma once

#include "tools/levelc/BigSource.h"
#include "tools/levelc/Diagnostics.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace levelc {

// Turns a big-puzzle source into the content of its packaged file: {"w", "h", "frames", "speed",
// "palette", "bitmap", "slices", "desc"}, the bitmap indexed x + w * (y + frame * h) with y from the
// bottom, every slice cut into small slices by the game's cutter.
class BigBuilder {
public:
    // The file's object; nothing, with the reasons in `diagnostics`, when the source is refused: slices
    // that overlap, picture cells in no slice, a slice without cells or one that cannot be cut.
    static std::optional<nlohmann::json> build(const BigSource& big, Diagnostics& diagnostics);

    // The flat colour of a slice that is not yet completed: the average colour of its cells, lightened
    // halfway to white.
    static uint32_t sliceColor(const std::vector<uint32_t>& cellColors);
};

} // namespace levelc
