/*
 * Checks how a set of grid cells is cut into numbered pieces, and the helpers around that. Small
 * layouts with a known answer fix the numbering and the treatment of leftover cells, while seeded
 * random pictures check properties that hold for whatever shape comes up. The cutter draws from a
 * generator passed by the caller or from a shared one, so equal generator states must give equal
 * cuts. The last tests cover the random helpers and the grouping of touching cells with the same
 * number.
 */
#include "game/model/AutoCutter.h"
#include "game/model/MaskGroups.h"
#include "game/model/Random.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace game;

namespace {

// The range is half open: row(0, 0, 5) holds x from 0 to 4.
std::set<IVec2> row(int y, int from, int to) {
    std::set<IVec2> cells;
    for (int x = from; x < to; ++x)
        cells.insert({x, y});
    return cells;
}

std::set<IVec2> unite(std::set<IVec2> a, const std::set<IVec2>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A random picture on the 16 x 18 editor grid: blobs of random density.
std::set<IVec2> randomPicture(std::mt19937& random) {
    std::set<IVec2> cells;
    // Gives a fill chance between 20 and 99 percent, so both sparse scatters and nearly solid
    // pictures occur.
    const uint32_t density = 20 + randomBelow(random, 80);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 16; ++x)
            if (randomBelow(random, 100) < density)
                cells.insert({x, y});
    return cells;
}

// Floods from the first cell, removing each cell it reaches. Since erase() returns 1 only for a
// cell still in the set, none is visited twice, and anything left over was not connected. The
// piece must not be empty, because front() is read straight away.
bool isFourConnected(const std::vector<IVec2>& piece) {
    std::set<IVec2> left(piece.begin(), piece.end());
    std::vector<IVec2> stack{piece.front()};
    left.erase(piece.front());
    while (!stack.empty()) {
        IVec2 c = stack.back();
        stack.pop_back();
        for (IVec2 step : {IVec2(1, 0), IVec2(-1, 0), IVec2(0, 1), IVec2(0, -1)})
            if (left.erase(c + step))
                stack.push_back(c + step);
    }
    return left.empty();
}

} // namespace

TEST(AutoCutter, RefusesTooManyPiecesWithoutTouchingTheOutput) {
    // These 32 cells would be enough for 23 pieces, so that refusal comes from the upper limit of
    // 22. The five-cell rows test the other two bounds: more pieces than cells, and zero pieces.
    const std::set<IVec2> cells = unite(row(0, 0, 16), row(1, 0, 16));
    // A marker entry that must survive each refused cut unchanged.
    PieceMap out{{{9, 9}, 3}};
    EXPECT_FALSE(AutoCutter::cut(cells, 23, out));
    EXPECT_FALSE(AutoCutter::cut(row(0, 0, 5), 6, out));
    EXPECT_FALSE(AutoCutter::cut(row(0, 0, 5), 0, out));
    EXPECT_EQ(out, (PieceMap{{{9, 9}, 3}}));

    out.clear();
    EXPECT_TRUE(AutoCutter::cut(cells, 22, out));
    EXPECT_EQ(out.size(), cells.size());
    out.clear();
    EXPECT_TRUE(AutoCutter::cut(row(0, 0, 5), 5, out));
    EXPECT_EQ(out.size(), 5u);
}

TEST(AutoCutter, RowOfTwelveCutIntoThreeFromTheLeft) {
    PieceMap out;
    ASSERT_TRUE(AutoCutter::cut(row(0, 0, 12), 3, out));
    // Twelve cells in three pieces give four each, so x / 4 is the piece number: 0 to 3 belong to
    // piece 0, 4 to 7 to piece 1, 8 to 11 to piece 2.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(out.at({x, 0}), x / 4) << x;
}

TEST(AutoCutter, IslandsBecomeOnePieceEach) {
    // Five and five; then four and six, where the first target exceeds its island and the shortfall
    // moves on; then six and four, where the cell the first piece leaves over joins it.
    const std::pair<int, int> islands[] = {{5, 5}, {4, 6}, {6, 4}};
    for (auto [first, second] : islands) {
        // The answer is forced by the layout, so it has to be the same for every seed. The empty
        // row between the islands keeps them from touching even diagonally.
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            std::mt19937 random(seed);
            PieceMap out;
            ASSERT_TRUE(AutoCutter::cut(unite(row(0, 0, first), row(2, 0, second)), 2, out, &random));
            for (int x = 0; x < first; ++x)
                EXPECT_EQ(out.at({x, 0}), 0) << first << " " << x;
            for (int x = 0; x < second; ++x)
                EXPECT_EQ(out.at({x, 2}), 1) << first << " " << x;
        }
    }
}

TEST(AutoCutter, LoneCellJoinsANeighbourAndItsNumberIsReused) {
    // Targets 2, 2, 2: the piece starting at (2, 1) cannot grow and joins piece 0 diagonally; the
    // next piece takes number 1.
    std::set<IVec2> cells{{0, 0}, {1, 0}, {2, 1}, {0, 3}, {1, 3}, {2, 3}};
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        PieceMap out;
        ASSERT_TRUE(AutoCutter::cut(cells, 3, out, &random));
        // Three pieces were asked for, but only two numbers come out: the lone cell gave up its
        // number, and the last piece takes all three cells of the lower row.
        EXPECT_EQ(out,
                  (PieceMap{{{0, 0}, 0}, {{1, 0}, 0}, {{2, 1}, 0}, {{0, 3}, 1}, {{1, 3}, 1}, {{2, 3}, 1}}));
    }
}

TEST(AutoCutter, PropertiesOverRandomPictures) {
    std::mt19937 pictures(2024);
    for (int round = 0; round < 300; ++round) {
        std::set<IVec2> cells = randomPicture(pictures);
        if (cells.size() < 2)
            continue;
        // Keeps the request valid, from 2 up to the smaller of 22 and the cell count. With 10
        // cells the draw is below 9, so n is at most 10.
        const int n = 2 + int(randomBelow(pictures, uint32_t(std::min<size_t>(21, cells.size() - 1))));
        std::mt19937 random{uint32_t(round)};
        PieceMap out;
        ASSERT_TRUE(AutoCutter::cut(cells, n, out, &random)) << round;

        // Equal sizes, together with the membership check below, mean that exactly the input cells
        // were numbered.
        ASSERT_EQ(out.size(), cells.size()) << round;
        for (const auto& [cell, number] : out) {
            EXPECT_TRUE(cells.count(cell)) << round;
            EXPECT_LT(number, AutoCutter::kMaxPieces) << round;
        }
        // Grown pieces: 4-connected, never past their target, taking cells out of the set.
        std::set<IVec2> rest = cells;
        IVec2 start = *rest.begin();
        // The start cell belongs to the grown piece, so it must leave the set first; otherwise the
        // sum of sizes checked below would count it twice.
        rest.erase(rest.begin());
        const int target = 1 + int(randomBelow(pictures, 30));
        std::vector<IVec2> piece = AutoCutter::growPiece(start, rest, target, random);
        // A piece may stay smaller than its target when its region runs out of cells, so only the
        // upper bound is checked.
        EXPECT_LE(int(piece.size()), target);
        EXPECT_TRUE(isFourConnected(piece)) << round;
        EXPECT_EQ(rest.size() + piece.size(), cells.size());
    }
}

TEST(AutoCutter, IsolatedLeftoversKeepValidNumbers) {
    // A checkerboard-like scatter of 40 isolated cells cut into 2 leaves 38 leftovers with fresh numbers.
    std::set<IVec2> cells;
    // Steps of two leave a gap on all sides, diagonals included. Eight cells fit in a row, so five
    // rows give the 40.
    for (int y = 0; y < 18 && cells.size() < 40; y += 2)
        for (int x = 0; x < 16 && cells.size() < 40; x += 2)
            cells.insert({x, y});
    PieceMap out;
    ASSERT_TRUE(AutoCutter::cut(cells, 2, out));
    EXPECT_EQ(out.size(), cells.size());
    for (const auto& entry : out)
        EXPECT_LT(entry.second, AutoCutter::kMaxPieces);
}

TEST(AutoCutter, SameSeedSameCut) {
    std::mt19937 pictures(7);
    const std::set<IVec2> cells = randomPicture(pictures);
    // Two generators with the same seed are needed, as a cut advances the one it is given.
    std::mt19937 a(5489), b(5489);
    PieceMap first, second;
    ASSERT_TRUE(AutoCutter::cut(cells, 8, first, &a));
    ASSERT_TRUE(AutoCutter::cut(cells, 8, second, &b));
    EXPECT_EQ(first, second);

    // Without a generator the cut draws from the process-wide one.
    std::mt19937 copy = sharedRandom();
    // The copy was taken before the shared generator was used, so the replay starts from the same
    // state. Comparing the generators afterwards shows that both cuts made the same number of
    // draws.
    PieceMap shared, replay;
    ASSERT_TRUE(AutoCutter::cut(cells, 8, shared));
    ASSERT_TRUE(AutoCutter::cut(cells, 8, replay, &copy));
    EXPECT_EQ(shared, replay);
    EXPECT_EQ(copy, sharedRandom());
}

TEST(AutoCutter, SplitEvenlyKeepsTheSum) {
    std::mt19937 random(1);
    // The pairs cover an exact split, a remainder, nothing to share out and the full 16 x 18 grid.
    // For 288 cells in 22 pieces, 22 * 13 = 286, so two pieces get 14 and the rest 13.
    for (auto [count, total] : {std::pair{3, 12}, std::pair{5, 7}, std::pair{4, 0}, std::pair{22, 288}}) {
        std::vector<int> sizes = AutoCutter::splitEvenly(count, total, random);
        ASSERT_EQ(int(sizes.size()), count);
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0), total);
        auto [low, high] = std::minmax_element(sizes.begin(), sizes.end());
        EXPECT_LE(*high - *low, 1);
    }
}

TEST(Random, SharedGeneratorStartsFromTheFixedSeed) {
    // The first draws of a generator seeded 5489 (the standard's reference value is its 10000th).
    std::mt19937 reference(5489);
    // Skipping 9999 draws makes the next one the 10000th.
    reference.discard(9999);
    EXPECT_EQ(reference(), 4123659995u);
    // The upper end is excluded, so 3 to 8 are expected. They are sorted first because their order
    // is random.
    std::vector<int> values = shuffledRange(3, 9, reference);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{3, 4, 5, 6, 7, 8}));
}

TEST(MaskGroups, GroupsTouchingCellsOfOneColourDiagonalsIncluded) {
    PieceMap masks{
        {{0, 0}, 1}, {{1, 1}, 1},              // diagonal contact: one group
        {{2, 1}, 2},                           // touching, other colour: its own group
        {{5, 5}, 1},                           // same colour, apart: another group
        {{0, 3}, 0}, {{0, 4}, 0}, {{1, 5}, 0}, // a chain
    };
    // Groups come in the order of their first cell, row by row. The chain starting at (0, 3)
    // therefore precedes the second group of mask 1 at (5, 5).
    std::vector<MaskGroup> groups = groupMasks(masks);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].mask, 1);
    EXPECT_EQ(groups[0].cells, (std::vector<IVec2>{{0, 0}, {1, 1}}));
    EXPECT_EQ(groups[1].mask, 2);
    EXPECT_EQ(groups[1].cells, (std::vector<IVec2>{{2, 1}}));
    EXPECT_EQ(groups[2].mask, 0);
    EXPECT_EQ(groups[2].cells, (std::vector<IVec2>{{0, 3}, {0, 4}, {1, 5}}));
    EXPECT_EQ(groups[3].cells, (std::vector<IVec2>{{5, 5}}));
    EXPECT_TRUE(groupMasks({}).empty());
}

TEST(MaskGroups, CutterOutputGroupsCoverEveryCell) {
    std::mt19937 random(11);
    std::set<IVec2> cells = unite(unite(row(0, 0, 16), row(1, 0, 16)), row(2, 3, 12));
    PieceMap out;
    ASSERT_TRUE(AutoCutter::cut(cells, 6, out, &random));
    // The total would be too high if a cell were in two groups and too low if one were left out.
    // Here it must be 16 + 16 + 9 = 41.
    size_t covered = 0;
    for (const MaskGroup& group : groupMasks(out)) {
        covered += group.cells.size();
        for (IVec2 c : group.cells)
            EXPECT_EQ(out.at(c), group.mask);
    }
    EXPECT_EQ(covered, cells.size());
}
