#pragma once

#include "engine/base/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Cell coordinates of the pixel grid, their rectangles and runs of cell edges.
namespace game {

// Side of one cell on the play board, in design points.
constexpr float kGridWidth = 42.f;

enum kDirection : int32_t {
    kDirLeft = 0,
    kDirUp = 1,
    kDirRight = 2,
    kDirDown = 3,
};

// One cell. Arithmetic wraps in 8 bits, like the stored coordinates.
struct IVec2 {
    int8_t x = 0;
    int8_t y = 0;

    constexpr IVec2() = default;
    constexpr IVec2(int x_, int y_) : x(int8_t(x_)), y(int8_t(y_)) {}

    constexpr IVec2 operator+(IVec2 o) const { return {x + o.x, y + o.y}; }
    constexpr IVec2 operator-(IVec2 o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const IVec2&) const = default;
    // Row first, then column: the key x + 65536 y compared as a signed integer.
    constexpr bool operator<(IVec2 o) const { return key() < o.key(); }
    constexpr int32_t key() const { return int32_t(x) + 65536 * int32_t(y); }

    IVec2 move(kDirection dir) const;

    // The centre of the cell on the play board.
    eng::Vec2 toGL() const;
    // The cell under a board point, each coordinate truncated towards zero and kept in 8 bits.
    static IVec2 fromGL(eng::Vec2 point);
};

// The step of one cell in a direction.
IVec2 getMoveOffset(kDirection dir);

// A rectangle of cells: lower-left cell and size.
struct IRect {
    int8_t x = 0;
    int8_t y = 0;
    int8_t w = 0;
    int8_t h = 0;

    constexpr IRect() = default;
    constexpr IRect(int x_, int y_, int w_, int h_)
        : x(int8_t(x_)), y(int8_t(y_)), w(int8_t(w_)), h(int8_t(h_)) {}
    constexpr bool operator==(const IRect&) const = default;

    IRect move(kDirection dir) const;
    eng::Rect toGL() const;
};

// A straight run of cell edges on side `dir` of the cells from `from` to `to`.
struct ILine {
    IVec2 from;
    IVec2 to;
    kDirection dir = kDirLeft;

    constexpr ILine() = default;
    constexpr ILine(IVec2 from_, IVec2 to_, kDirection dir_) : from(from_), to(to_), dir(dir_) {}
    constexpr bool operator==(const ILine&) const = default;

    // Number of cells the run covers.
    int length() const;
};

// Screen position of the lower-left corner of board cell (0, 0): the board is 16 cells wide, centred
// horizontally, with its base 190 points below the middle of the screen (the director's visible size).
eng::Vec2 getOrigin();

} // namespace game

template <>
struct std::hash<game::IVec2> {
    std::size_t operator()(game::IVec2 p) const noexcept {
        return std::hash<int32_t>()(int32_t(p.x) | (int32_t(p.y) << 16));
    }
};
