/*
 * Value types for points, sizes and rectangles, with the arithmetic that layout and hit testing
 * need. A Rect is an origin plus a size, and its edges are worked out on demand from those two.
 * Nothing here normalises a negative width or height, so the rectangle tests rely on sizes being
 * zero or more.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace eng {

// A point or vector in design points (origin lower left, y up).
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // With y up, the result is positive when `o` points counter-clockwise from this vector: (1, 0)
    // against (0, 1) gives 1. Parallel vectors give 0.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    float length() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing lengths, and it spares the square root.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    Vec2 normalized() const {
        float len = length();
        // A zero vector has no direction and comes back as zero instead of being divided by zero.
        return len > 0.f ? *this / len : Vec2{};
    }
    // Straight-line interpolation: t = 0 gives this point, t = 1 gives `to`.
    constexpr Vec2 lerp(Vec2 to, float t) const { return *this + (to - *this) * t; }
    // Compares each axis on its own, so the tolerance is a square and not a circle: with epsilon
    // 1, (0, 0) equals (1, 1) although they are about 1.41 apart.
    bool fuzzyEquals(Vec2 o, float epsilon) const {
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(Size o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(Size o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(const Size&) const = default;
    // One flat side is enough: a 10 by 0 size is empty, and so is one with a negative side.
    constexpr bool isEmpty() const { return width <= 0.f || height <= 0.f; }
    constexpr Vec2 toVec2() const { return {width, height}; }
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    constexpr float minX() const { return origin.x; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr Vec2 center() const { return {midX(), midY()}; }
    constexpr bool operator==(const Rect&) const = default;

    // Edges count as inside, so a touch on a button's border hits it.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersectsRect(const Rect& o) const {
        // Two rectangles miss each other when one ends before the other begins on either axis. The
        // comparisons are strict, so x ranges 0..10 and 10..20 still meet, although their
        // `intersection` has zero width.
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& o) const {
        // Empty rectangles are not skipped: a default Rect counts as the point (0, 0), so joining
        // it with {5, 5, 2, 2} gives {0, 0, 7, 7}. Start a running union from the first real
        // rectangle.
        float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The overlap of both; empty (zero size at the nearest corner) when they do not meet.
    Rect intersection(const Rect& o) const {
        float x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        float x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Without a meeting the far edge falls before the near one: x ranges 0..4 and 6..9 give x0
        // = 6 and x1 = 4, and the width of -2 is raised to 0.
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float degreesToRadians(float degrees) { return degrees * kPi / 180.f; }
constexpr float radiansToDegrees(float radians) { return radians * 180.f / kPi; }

} // namespace eng
