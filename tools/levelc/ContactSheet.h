#pragma once

#include <string>
#include <vector>

namespace levelc {

struct CompiledLevel;
struct CompiledBig;

// Draws every level (first frame, pieces outlined, id, name, piece and frame counts), one section per
// row, and every big puzzle (slices outlined in red, small slices in dark grey) into one PNG for review.
class ContactSheet {
public:
    static bool draw(const std::vector<CompiledLevel>& levels, const std::vector<CompiledBig>& bigPuzzles,
                     const std::string& fontPath, const std::string& path, std::string& error);
};

} // namespace levelc
