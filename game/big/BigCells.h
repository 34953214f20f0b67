#pragma once

#include <cstdint>

namespace eng {
class Sprite;
}

namespace game {

// A 42-point cell of a big puzzle: the white brick "color/c_bg.png" tinted with the red, green and blue
// of a palette colour (0xAARRGGBB), under the brick's shading "color/c_mask.png". Null when the sheet is
// not loaded.
eng::Sprite* createBigCell(uint32_t color);
// Tints a cell made by createBigCell; a colour of 0 (no cell in this frame) hides it.
void setBigCellColor(eng::Sprite* cell, uint32_t color);

} // namespace game
