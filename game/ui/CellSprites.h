#pragma once

#include <string>

namespace game {

// Sprite-frame names of the 42-point cell bricks of the sheet "res/v2", by palette index 0..20. The names
// are made once, so switching a cell's frame every animation tick allocates nothing. An index outside
// the palette gives the name of index 0.
const std::string& getColorRes(int c);
// The greyed brick of a level not yet finished.
const std::string& getGrayColorRes(int c);

// The largest valid palette index; a colour above it leaves a cell's sprite as it was.
constexpr int kMaxColorIndex = 20;

} // namespace game
