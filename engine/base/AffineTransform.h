#pragma once

#include "engine/base/Geometry.h"

#include <cmath>

namespace eng {

// A 2-D affine transform:   | a  c  tx |
//                           | b  d  ty |
// mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }
    // Counter-clockwise by `radians` (y up).
    static AffineTransform rotation(float radians) {
        float s = std::sin(radians), co = std::cos(radians);
        return {co, s, -s, co, 0.f, 0.f};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // The transform that applies `first`, then this one.
    constexpr AffineTransform operator*(const AffineTransform& first) const {
        return {a * first.a + c * first.b,
                b * first.a + d * first.b,
                a * first.c + c * first.d,
                b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx,
                b * first.tx + d * first.ty + ty};
    }

    constexpr float determinant() const { return a * d - b * c; }

    // The inverse; a degenerate transform (zero scale) inverts to the identity rather than to infinities.
    AffineTransform inverted() const {
        float det = determinant();
        if (det == 0.f)
            return identity();
        float inv = 1.f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    // The axis-aligned box around the transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                     apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace eng
