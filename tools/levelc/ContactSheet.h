#pragma once

#include <string>
#include <vector>

namespace levelc {

struct CompiledLevel;
struct CompiledBig;

// Draws every level (first frame, pieces outlined, id, name, piece and frame counts), one section per
// row under its name when the index gives one, and every big puzzle (slices outlined in red, small slices in dark grey) into one PNG for review.
class ContactSheet {
public:
    static bool draw(const std::vector<CompiledLevel>& levels, const std::vector<std::string>& sectionNames,
                     const std::vector<CompiledBig>& bigPuzzles, const std::string& fontPath,
                     const std::string& path, std::string& error);
    // Draws every big puzzle at a size to judge its detail: each frame side by side, slices outlined in
    // red and numbered in playing order, with each slice's cells and small-slice count beneath.
    static bool drawBigPuzzles(const std::vector<CompiledBig>& bigPuzzles, const std::string& fontPath,
                               const std::string& path, std::string& error);
};

} // namespace levelc
