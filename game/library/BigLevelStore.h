#pragma once

#include "game/library/BigLevel.h"

#include "engine/base/RefPtr.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace game {

// The seven packaged big puzzles and the player's progress in each. Position 0 holds the puzzle of file
// "big/7.dat" (id 7), position i (1..6) the file "big/i.dat" (id i); the position is the puzzle's place
// in the built-in gallery. A puzzle is decoded on first use and kept for the rest of the process; one
// whose file is missing or damaged is logged once and stays unavailable.
//
// Progress is a finish count per id (slices completed), kept in "bigState.dat" in the writable
// directory as one MessagePack object {"7": 3, "1": 1, ...}, absent until the first slice is completed
// and rewritten whole on every change. A file that does not decode starts every puzzle over, with a
// line in the log. Main thread.
class BigLevelStore {
public:
    static constexpr int kCount = 7;
    static constexpr const char* kStateFile = "bigState.dat";

    static BigLevelStore& shared();
    // Forgets the instance: the next shared() reads the progress again (tests, a new writable directory).
    static void unload();

    // The file number (and id) of a position: 7 for position 0, the position itself otherwise.
    static int fileNumberOf(int position) { return position == 0 ? kCount : position; }

    // The puzzle at a position, loaded on first use; none for a position outside 0..6 or a puzzle that
    // cannot be played (missing file, damaged file, a slice without pieces or a piece without cells).
    BigLevel* at(int position);
    // Whether at(position) gives a puzzle, without logging again.
    bool isAvailable(int position) { return at(position) != nullptr; }
    // Makes `level` the puzzle at `position` (tools and tests bring their own pictures).
    void put(int position, BigLevel* level);
    // The position of a loaded puzzle, or -1.
    int getIndex(const BigLevel* level) const;

    int getFinishedCount(int id) const;
    // Stores `n` and writes the progress file at once.
    void setFinishedCount(int id, int n);

    // The rules, for finish count `finished` of `count` slices: the slice to play next (a completed
    // picture starts again from its first), and whether that slice needs a rewarded video (for ids
    // other than 7 every even slice from 2 on; for every id the last slice).
    static int nextIndex(int finished, int count);
    static bool isNextLocked(int id, int finished, int count);

private:
    BigLevelStore();
    void readState();
    void writeState() const;

    std::array<eng::RefPtr<BigLevel>, kCount> levels_;
    std::array<bool, kCount> tried_{};
    nlohmann::json state_ = nlohmann::json::object();
};

} // namespace game
