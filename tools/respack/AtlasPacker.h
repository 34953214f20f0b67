#pragma once

#include <vector>

namespace respack {

// Places rectangles on a power-of-two texture with a skyline bottom-left packer. Each rectangle gets
// `padding` free pixels on every side (the atlas writer fills them by extruding the frame's edges), so
// linear filtering never mixes neighbouring frames. Frames are never rotated. The result depends only on
// the sizes and their order, so the same sources always give the same atlas.
class AtlasPacker {
public:
    struct Placement {
        int x = 0, y = 0; // top-left corner of the frame itself (inside its padding)
    };

    // Returns false when the rectangles do not fit `maxWidth` × `maxWidth`.
    bool pack(const std::vector<std::pair<int, int>>& sizes, int padding, int maxWidth);

    const std::vector<Placement>& placements() const { return placements_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool packInto(const std::vector<std::pair<int, int>>& sizes, const std::vector<int>& order, int padding,
                  int width, std::vector<Placement>& out, int& usedHeight) const;

    std::vector<Placement> placements_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace respack
