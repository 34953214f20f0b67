#pragma once

#include "game/model/IVec2.h"

#include <cstdint>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

namespace game {

// Piece number of every cell, as the editor's mask colours use them (0..21).
using PieceMap = std::unordered_map<IVec2, uint8_t>;

// Cuts the cells of a picture into roughly equal, randomly grown, connected pieces.
class AutoCutter {
public:
    // Largest piece count; piece numbers stay below kMaxPieces.
    static constexpr int kMaxPieces = 22;

    // Numbers every cell of `cells` with a piece number in `out` (which should start empty) and returns
    // true; returns false without touching `out` when n < 1, n > kMaxPieces or n is larger than the
    // number of cells. Grown pieces are 4-connected; lone cells and leftovers join a neighbouring piece
    // (diagonals included) where they can, so the number of distinct pieces may differ from n.
    // Shuffles draw from `random`, or from the process-wide generator when none is given.
    static bool cut(std::set<IVec2> cells, int n, PieceMap& out, std::mt19937* random = nullptr);

    // `count` integers, each total / count, the first total % count of them one larger, shuffled.
    static std::vector<int> splitEvenly(int count, int total, std::mt19937& random);
    // Grows a piece from `start` (already taken out of `cells`) by free side neighbours of its cells,
    // tried in random order, until it has `target` cells or cannot grow; taken cells leave `cells`.
    static std::vector<IVec2> growPiece(IVec2 start, std::set<IVec2>& cells, int target,
                                        std::mt19937& random);
    // Gives `cell` the number of a numbered side neighbour (tried in random order), else of a numbered
    // diagonal neighbour; false and `out` unchanged when it has none.
    static bool joinNeighbour(IVec2 cell, PieceMap& out, std::mt19937& random);
};

} // namespace game
