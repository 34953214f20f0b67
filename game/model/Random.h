#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace game {

// The one process-wide generator behind every shuffle of the game (piece trays, the automatic cutter):
// a 32-bit Mersenne Twister seeded with 5489 on first use and never reseeded, so a fresh run repeats
// the same sequence. Main thread only.
std::mt19937& sharedRandom();

// A uniform integer in [0, bound), bound > 0. Rejection sampling on the raw 32-bit output, so the
// sequence is the same with every standard library.
uint32_t randomBelow(std::mt19937& random, uint32_t bound);

// Fisher-Yates: a uniform random permutation of `items`.
template <typename T>
void shuffle(std::vector<T>& items, std::mt19937& random) {
    for (size_t i = items.size(); i > 1; --i) {
        size_t j = randomBelow(random, uint32_t(i));
        using std::swap;
        swap(items[i - 1], items[j]);
    }
}

// The integers from, from + 1, ..., to - 1 in random order.
std::vector<int> shuffledRange(int from, int to, std::mt19937& random);

} // namespace game
