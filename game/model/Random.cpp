#include "game/model/Random.h"

namespace game {

std::mt19937& sharedRandom() {
    static std::mt19937 generator(5489u);
    return generator;
}

uint32_t randomBelow(std::mt19937& random, uint32_t bound) {
    // Accept only draws below the largest multiple of bound, so every residue is equally likely.
    const uint32_t limit = uint32_t(-bound) % bound; // == 2^32 mod bound
    for (;;) {
        uint32_t draw = uint32_t(random());
        if (draw >= limit)
            return draw % bound;
    }
}

std::vector<int> shuffledRange(int from, int to, std::mt19937& random) {
    std::vector<int> values;
    for (int v = from; v < to; ++v)
        values.push_back(v);
    shuffle(values, random);
    return values;
}

} // namespace game
