#pragma once

#include "game/model/IVec2.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace levelc {

// The cells of a picture with their colour in every frame (in whatever numbering the picture uses);
// the colours only serve to tell pieces apart.
using CellColors = std::map<game::IVec2, std::vector<uint32_t>>;
using Piece = std::vector<game::IVec2>; // cells in cell order

// Cuts a picture into pieces with the game's automatic cutter and the game's mask grouping, drawing
// from a generator seeded for this picture alone, so that one picture's cut never depends on another.
// The cutter is random; cuts are drawn from the generator until one meets the rules below, which makes
// the result depend only on the cells, the count and the seed.
class PieceCutter {
public:
    static constexpr int kAttempts = 500;
    static constexpr int kMaxRows = 8;

    // The pieces of the first acceptable cut, ordered by their first cell; empty with the reason in
    // `whyNot` when no cut within kAttempts is acceptable. A cut is acceptable when it has exactly
    // `count` pieces, none spans more than kMaxRows rows, none is much smaller than the rest (fewer than
    // minimumPieceSize cells) and no two are alike.
    static std::vector<Piece> cut(const CellColors& cells, int count, uint32_t seed, std::string& whyNot);

    // The smallest piece a cut of `cells` cells into `count` pieces may hold.
    static int minimumPieceSize(int cells, int count);
};

// Rows a piece spans.
int pieceRows(const Piece& piece);
// Two pieces a player cannot tell apart: the same cells up to a move and the same colours in every frame.
bool piecesAlike(const Piece& a, const Piece& b, const CellColors& colors);
// Every pair (i, j), i < j, of alike pieces.
std::vector<std::pair<int, int>> findAlikePieces(const std::vector<Piece>& pieces, const CellColors& colors);

} // namespace levelc
