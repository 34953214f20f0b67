/*
 * Plain colour values with byte or float channels, and the conversions between them and packed
 * words. Widening from bytes to floats has to be asked for by name, while adding an opaque alpha
 * to a Color3B happens implicitly.
 */
#pragma once

#include <cstdint>

namespace eng {

// Colours are written as 0xAARRGGBB words throughout the code; these types carry them to drawing.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;

    // The casts keep the low byte of each shift, so the top eight bits are ignored: 0xFF336699
    // gives r 0x33, g 0x66, b 0x99.
    static constexpr Color3B fromRgb(uint32_t rgb) {
        return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    }

    static const Color3B kWhite;
    static const Color3B kBlack;
};

// Defined out here because a constexpr member of the struct's own type needs the struct to be
// complete.
inline constexpr Color3B Color3B::kWhite{255, 255, 255};
inline constexpr Color3B Color3B::kBlack{0, 0, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;

    static constexpr Color4B fromArgb(uint32_t argb) {
        return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
    }
    constexpr uint32_t toArgb() const {
        // Each channel is widened first: a uint8_t would promote to int, where an alpha of 128 or
        // more does not fit once shifted by 24.
        return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }
    constexpr Color3B rgb() const { return {r, g, b}; }
};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr explicit Color4F(Color3B c, float a_ = 1.f) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    constexpr bool operator==(const Color4F&) const = default;

    static constexpr Color4F fromArgb(uint32_t argb) { return Color4F(Color4B::fromArgb(argb)); }
    // Rounds each channel to the nearest byte, clamping to 0..255.
    constexpr Color4B toColor4B() const {
        auto byte = [](float v) {
            // Adding a half makes the truncation below round to nearest: 0.5 becomes 127.5 + 0.5 =
            // 128. The limits are tested on the float, before the conversion to int.
            float s = v * 255.f + 0.5f;
            return uint8_t(s <= 0.f ? 0 : s >= 255.f ? 255 : int(s));
        };
        return {byte(r), byte(g), byte(b), byte(a)};
    }
};

} // namespace eng
