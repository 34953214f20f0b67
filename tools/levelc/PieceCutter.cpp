/*
 * Cuts a picture into a wanted number of pieces by asking game::AutoCutter for random cuts until
 * one meets the rules. PieceCutter::cut tests each candidate for piece count, height, size and
 * look-alikes, and tallies why candidates fail so that a final refusal can name the commonest
 * reason. All attempts draw from one generator, so the order of calls on it affects the result.
 */
#include "tools/levelc/PieceCutter.h"

#include "game/model/AutoCutter.h"
#include "game/model/MaskGroups.h"

#include <algorithm>
#include <random>
#include <set>

namespace levelc {

namespace {

// kRejectionCount is the array size and also serves in cut as the value for "no rule broken", so
// it must stay last.
enum Rejection { kWrongCount, kTooTall, kTooSmall, kAlike, kRejectionCount };

// Indexed by Rejection, so the texts must keep the order of the enum.
const char* const kRejectionText[kRejectionCount] = {
    "the cutter gives a different number of pieces",
    "a piece spans more than 8 rows",
    "a piece is much smaller than the others",
    "two pieces look alike",
};

// Cells relative to the piece's lower-left bounding corner, in cell order.
Piece normalized(const Piece& piece) {
    int minX = 127;
    int minY = 127;
    for (game::IVec2 c : piece) {
        minX = std::min(minX, int(c.x));
        minY = std::min(minY, int(c.y));
    }
    Piece out;
    for (game::IVec2 c : piece)
        out.push_back({c.x - minX, c.y - minY});
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Counts the rows from the lowest to the highest cell, both included: y from 2 to 5 gives 4. An
// empty piece returns early, as the starting bounds would give a negative height.
int pieceRows(const Piece& piece) {
    if (piece.empty())
        return 0;
    int low = 127;
    int high = -128;
    for (game::IVec2 c : piece) {
        low = std::min(low, int(c.y));
        high = std::max(high, int(c.y));
    }
    return high - low + 1;
}

// Pieces are alike when one is the other moved, with the same colours in every frame; a difference
// in a single frame tells them apart. Each cell must have an entry in `colors`.
bool piecesAlike(const Piece& a, const Piece& b, const CellColors& colors) {
    if (a.size() != b.size())
        return false;
    Piece sortedA = a;
    Piece sortedB = b;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    if (normalized(sortedA) != normalized(sortedB))
        return false;
    // Same shape: the cells pair up in cell order; compare their colours frame by frame.
    for (size_t i = 0; i < sortedA.size(); ++i)
        if (colors.at(sortedA[i]) != colors.at(sortedB[i]))
            return false;
    return true;
}

// Each pair is listed once with the lower index first: if pieces 0, 1 and 2 are alike, the result
// is (0,1), (0,2), (1,2).
std::vector<std::pair<int, int>> findAlikePieces(const std::vector<Piece>& pieces, const CellColors& colors) {
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j)
            if (piecesAlike(pieces[i], pieces[j], colors))
                pairs.push_back({int(i), int(j)});
    return pairs;
}

// A third of the average size, but at least 2: 200 cells in 10 pieces give 20 / 3 = 6, while 60
// cells in 12 give 5 / 3 = 1, raised to 2. The count must not be zero.
int PieceCutter::minimumPieceSize(int cells, int count) {
    return std::max(2, cells / count / 3);
}

std::vector<Piece> PieceCutter::cut(const CellColors& cells, int count, uint32_t seed, std::string& whyNot) {
    std::set<game::IVec2> cellSet;
    for (const auto& [cell, frames] : cells)
        cellSet.insert(cell);
    const int minimumSize = minimumPieceSize(int(cellSet.size()), count);
    // Seeded once, outside the loop: each attempt continues the sequence, whereas seeding inside
    // would hand the cutter the same numbers every time.
    std::mt19937 random(seed);
    int rejections[kRejectionCount] = {};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        game::PieceMap masks;
        // A refusal by the cutter itself ends the search at once, without using up the remaining
        // attempts.
        if (!game::AutoCutter::cut(cellSet, count, masks, &random)) {
            whyNot = "the cutter refuses " + std::to_string(count) + " pieces for " +
                     std::to_string(cellSet.size()) + " cells";
            return {};
        }
        std::vector<Piece> pieces;
        for (game::MaskGroup& group : game::groupMasks(masks))
            pieces.push_back(std::move(group.cells));
        // The first broken rule is the only one tallied, and the comparison of all pairs runs
        // last, on cuts that pass the simpler tests.
        Rejection rejection = kRejectionCount;
        if (int(pieces.size()) != count)
            rejection = kWrongCount;
        else if (std::any_of(pieces.begin(), pieces.end(),
                             [](const Piece& p) { return pieceRows(p) > kMaxRows; }))
            rejection = kTooTall;
        else if (std::any_of(pieces.begin(), pieces.end(),
                             [&](const Piece& p) { return int(p.size()) < minimumSize; }))
            rejection = kTooSmall;
        else if (!findAlikePieces(pieces, cells).empty())
            rejection = kAlike;
        if (rejection == kRejectionCount)
            return pieces;
        ++rejections[rejection];
    }
    // On a tie max_element takes the first, so the rule listed earlier in the enum is named.
    const int worst = int(std::max_element(rejections, rejections + kRejectionCount) - rejections);
    whyNot = "no cut into " + std::to_string(count) + " pieces met the rules in " +
             std::to_string(kAttempts) + " tries (most often " + kRejectionText[worst] +
             "); try another count or seed";
    return {};
}

} // namespace levelc
