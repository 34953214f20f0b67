#include "game/model/AutoCutter.h"

#include "game/model/Random.h"

namespace game {
namespace {

// Side neighbours 0..3, then diagonal neighbours 4..7.
constexpr IVec2 kNeighbours[8] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

} // namespace

std::vector<IVec2> AutoCutter::growPiece(IVec2 start, std::set<IVec2>& cells, int target,
                                         std::mt19937& random) {
    std::vector<IVec2> piece{start};
    while (int(piece.size()) < target) {
        bool added = false;
        for (int k : shuffledRange(0, int(piece.size()), random)) {
            for (int d : shuffledRange(0, 4, random)) {
                IVec2 next = piece[size_t(k)] + kNeighbours[d];
                if (cells.erase(next)) {
                    piece.push_back(next);
                    added = true;
                    break;
                }
            }
            if (added)
                break;
        }
        if (!added)
            break; // no cell of the piece has a free side neighbour
    }
    return piece;
}

std::vector<int> AutoCutter::splitEvenly(int count, int total, std::mt19937& random) {
    std::vector<int> sizes(size_t(count), total / count);
    for (int i = 0; i < total % count; ++i)
        ++sizes[size_t(i)];
    shuffle(sizes, random);
    return sizes;
}

bool AutoCutter::joinNeighbour(IVec2 cell, PieceMap& out, std::mt19937& random) {
    for (auto [from, to] : {std::pair{0, 4}, std::pair{4, 8}}) {
        for (int d : shuffledRange(from, to, random)) {
            auto it = out.find(cell + kNeighbours[d]);
            if (it != out.end()) {
                uint8_t number = it->second;
                out[cell] = number;
                return true;
            }
        }
    }
    return false;
}

bool AutoCutter::cut(std::set<IVec2> cells, int n, PieceMap& out, std::mt19937* random) {
    if (n < 1 || n > kMaxPieces || size_t(n) > cells.size())
        return false;
    std::mt19937& rng = random ? *random : sharedRandom();
    std::vector<int> sizes = splitEvenly(n, int(cells.size()), rng);

    for (int i = 0; i < n; ++i) {
        if (cells.empty())
            break;
        const IVec2 start = *cells.begin();
        cells.erase(cells.begin());
        const int target = sizes[size_t(i)];
        std::vector<IVec2> piece = growPiece(start, cells, target, rng);

        if (piece.size() == 1 && joinNeighbour(piece[0], out, rng)) {
            // The lone cell joined an earlier piece; the next piece reuses this number and its target.
            --i;
        } else {
            for (IVec2 cell : piece)
                out[cell] = uint8_t(i);
        }
        // What the piece fell short of its target is spread over this and the later piece numbers.
        const int shortfall = target - int(piece.size());
        if (shortfall >= 1) {
            std::vector<int> extra = splitEvenly(n - i, shortfall, rng);
            for (int k = 0; k < n - i; ++k)
                sizes[size_t(i + k)] += extra[size_t(k)];
        }
    }

    // Leftovers join a numbered neighbour where they can; isolated ones get fresh numbers, which wrap
    // so that every number stays a valid mask colour.
    int fresh = 0;
    for (IVec2 cell : cells) {
        if (!joinNeighbour(cell, out, rng)) {
            out[cell] = uint8_t(fresh);
            fresh = (fresh + 1) % kMaxPieces;
        }
    }
    return true;
}

} // namespace game
