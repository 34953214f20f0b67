#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <cstdint>

namespace eng {

// One vertex of the frame's triangle stream: a position in world points (already transformed), a
// premultiplied colour and a texture coordinate.
struct Vertex {
    float x = 0.f, y = 0.f;
    Color4B color;
    float u = 0.f, v = 0.f;
};
static_assert(sizeof(Vertex) == 20, "the GL backend's attribute layout assumes a packed 20-byte vertex");

// Blend factors carry the OpenGL values, so particle files and custom shaders can name them by number.
namespace blend {
constexpr uint32_t kZero = 0;
constexpr uint32_t kOne = 1;
constexpr uint32_t kSrcColor = 0x0300;
constexpr uint32_t kOneMinusSrcColor = 0x0301;
constexpr uint32_t kSrcAlpha = 0x0302;
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kDstAlpha = 0x0304;
constexpr uint32_t kOneMinusDstAlpha = 0x0305;
constexpr uint32_t kDstColor = 0x0306;
constexpr uint32_t kOneMinusDstColor = 0x0307;
} // namespace blend

struct BlendFunc {
    uint32_t src = blend::kOne;
    uint32_t dst = blend::kOneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc&) const = default;

    // Textures and vertex colours are premultiplied, so ordinary "over" blending is (one, 1 - src alpha).
    static constexpr BlendFunc alphaPremultiplied() { return {blend::kOne, blend::kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {blend::kOne, blend::kOne}; }
    static constexpr BlendFunc disabled() { return {blend::kOne, blend::kZero}; }
};

// How a texture keeps its pixels on the GPU. The smaller formats halve the memory of an image that does not
// need eight bits per channel (opaque backgrounds in RGB565, soft UI art in RGBA4444).
enum class PixelFormat { kRGBA8888, kRGB565, kRGBA4444 };

enum class TextureFilter { kLinear, kNearest };

inline int bytesPerPixel(PixelFormat format) {
    return format == PixelFormat::kRGBA8888 ? 4 : 2;
}

// A premultiplied vertex colour from a straight colour and an opacity in 0..1.
inline Color4B premultiplied(Color4F c) {
    return Color4F{c.r * c.a, c.g * c.a, c.b * c.a, c.a}.toColor4B();
}

} // namespace eng
