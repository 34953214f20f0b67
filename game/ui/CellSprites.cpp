/*
 * Hands out cell image names from two tables, each built at the first request and then kept, so
 * the returned references stay valid between calls.
 */
#include "game/ui/CellSprites.h"

#include <array>
#include <cstdio>

namespace game {
namespace {

using NameTable = std::array<std::string, kMaxColorIndex + 1>;

NameTable makeNames(const char* format) {
    NameTable names;
    for (int c = 0; c <= kMaxColorIndex; ++c) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, c);
        names[size_t(c)] = buffer;
    }
    return names;
}

const std::string& pick(const NameTable& names, int c) {
    // An index out of range gets entry 0: getColorRes(-1) returns "color/c_0.png".
    return names[c >= 0 && c <= kMaxColorIndex ? size_t(c) : 0];
}

} // namespace

const std::string& getColorRes(int c) {
    static const NameTable names = makeNames("color/c_%d.png");
    return pick(names, c);
}

const std::string& getGrayColorRes(int c) {
    static const NameTable names = makeNames("gray/c_%d.png");
    return pick(names, c);
}

} // namespace game
