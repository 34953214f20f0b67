#pragma once

#include <optional>
#include <vector>

namespace respack {

// Places rectangles on a power-of-two texture with a skyline bottom-left packer. Each rectangle gets
// `padding` free pixels on every side (the atlas writer fills them by extruding the frame's edges), so
// linear filtering never mixes neighbouring frames. Frames are never rotated. The result depends only on
// the sizes and their order, so the same sources always give the same atlas.
//
// A rectangle may be given its place instead (`fixed`): it stays there, the others are packed as without
// it, and a width where a packed rectangle (or another fixed one) meets it, padding included, is passed
// over. A frame keeps its exact sampling this way when it moves to another sheet: a sprite turned or
// scaled with linear filtering reads the same texels only at the same texel position in a power-of-two
// texture. With `exactHeight` the power-of-two layout is cut below its last row (the same width and
// places, so the frames sample as before): for sheets drawn with nearest-neighbour filtering only, since
// with linear filtering a height that is not a power of two moves where every pixel samples by a rounding
// error.
class AtlasPacker {
public:
    struct Placement {
        int x = 0, y = 0; // top-left corner of the frame itself (inside its padding)
    };

    // Returns false when the rectangles do not fit `maxWidth` × `maxWidth`. `fixed` is empty or has one
    // entry per size: the place of that rectangle, or none to pack it.
    bool pack(const std::vector<std::pair<int, int>>& sizes, int padding, int maxWidth,
              const std::vector<std::optional<Placement>>& fixed = {}, bool exactHeight = false);

    const std::vector<Placement>& placements() const { return placements_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool packInto(const std::vector<std::pair<int, int>>& sizes, const std::vector<int>& order, int padding,
                  int width, std::vector<Placement>& out, int& usedHeight) const;
    // Puts the fixed rectangles in `out`; false when one reaches past `width` or meets another rectangle.
    static bool placeFixed(const std::vector<std::pair<int, int>>& sizes,
                           const std::vector<std::optional<Placement>>& fixed, int padding, int width,
                           std::vector<Placement>& out, int& usedHeight);

    std::vector<Placement> placements_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace respack
