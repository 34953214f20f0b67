#pragma once

#include "engine/base/Color.h"

#include <cstdint>

namespace game {

// Colours of cells are palette indices. Stored pictures use 1..20; 0 is the editor's eraser and anything
// above 20 is invalid (walks skip such cells).
constexpr uint8_t kMaxColor = 20;
constexpr int kPaletteSize = 21;

// A 0xAARRGGBB word as byte channels.
constexpr eng::Color4B argb(uint32_t word) {
    return eng::Color4B::fromArgb(word);
}
// A 0xAARRGGBB word as float channels (each byte divided by 255).
constexpr eng::Color4F argbf(uint32_t word) {
    return eng::Color4F::fromArgb(word);
}

// The palette colour of index c; opaque black for 0 and for every invalid index.
eng::Color4F getDrawColor(int c);
// The same as a 0xAARRGGBB word.
uint32_t getDrawColorArgb(int c);

} // namespace game
