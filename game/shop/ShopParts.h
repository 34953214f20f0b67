#pragma once

// The parts the economy's dialogs build their panels from.
#include "engine/base/Geometry.h"

#include <cstdint>
#include <string>

namespace eng {
class Label;
class Node;
class Sprite;
} // namespace eng

namespace game {

// A bold label in the colour `argb` (0xAARRGGBB), centred on `at`, added to `parent` at z `z`.
eng::Label* addShopLabel(eng::Node* parent, const std::string& text, float size, uint32_t argb, eng::Vec2 at,
                         int z = 2);
// The sprite of a packed frame, centred on `at` and scaled, added to `parent` at z `z`; none (and
// nothing added) when the frame is not loaded.
eng::Sprite* addShopSprite(eng::Node* parent, const std::string& frame, eng::Vec2 at, float scale = 1.f,
                           int z = 1);

} // namespace game
