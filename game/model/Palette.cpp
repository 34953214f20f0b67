#include "game/model/Palette.h"

namespace game {
namespace {

// Index 0 is unused (black); 15 and 16 are the same brown.
constexpr uint32_t kPalette[kPaletteSize] = {
    0xFF000000, 0xFF323232, 0xFFFBBEAF, 0xFFFFAE3A, 0xFF005FEA, 0xFF5C9EFF, 0xFF9FD7DD,
    0xFFFF7FC7, 0xFFFEFDF5, 0xFF05C192, 0xFFFF3A3A, 0xFFABABAB, 0xFFA22BEE, 0xFF7FD204,
    0xFFFCDB00, 0xFFAE7625, 0xFFAE7625, 0xFF0AF7E0, 0xFFD1AF83, 0xFFFFFC00, 0xFFFD0A7E,
};

} // namespace

uint32_t getDrawColorArgb(int c) {
    return c >= 1 && c <= kMaxColor ? kPalette[c] : 0xFF000000;
}

eng::Color4F getDrawColor(int c) {
    return argbf(getDrawColorArgb(c));
}

} // namespace game
