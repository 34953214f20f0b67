#pragma once

#include "tools/respack/Image.h"

#include <array>
#include <string>
#include <vector>

namespace respack {

struct NamedImage {
    std::string name;
    Image image;
    // Stored without its see-through margins: the sheet keeps the smallest rectangle holding every pixel
    // that is not wholly transparent, with its place in the whole picture (offset, sourceColorRect,
    // sourceSize), so a sprite of it is as large as before but draws only that rectangle.
    bool trim = false;
    // Where the frame itself (inside its padding) goes, from the atlas's top left; packed when not set.
    bool placed = false;
    int x = 0, y = 0;
    // Packed like a frame of its size but neither drawn nor named: it keeps the place of a frame that
    // moved to another sheet, so the frames packed after it stay where they were.
    bool gap = false;
    // A loose image only: its largest rectangle of wholly opaque pixels is written beside it, as
    // "NAME.rect" holding "x y w h" (pixels from its top left), so a sprite of it can draw that rectangle
    // without blending ("0 0 0 0" when it is smaller than 4 x 4).
    bool opaqueRect = false;
};

// Packs frames into one texture and writes it as `<base>.png` and `<base>.plist` (the texture-packer
// property list, format 2: `frames` with frame / offset / rotated / sourceColorRect / sourceSize, and
// `metadata` with format, size and textureFileName). Frames are stored unrotated and, unless `trim` is set,
// untrimmed, with
// `kPadding` pixels around each filled by repeating its edge pixels.
class AtlasWriter {
public:
    static constexpr int kPadding = 2;
    // A frame with see-through pixels names its largest wholly opaque rectangle (`opaqueRect`) when both
    // its sides are at least this long.
    static constexpr int kMinOpaqueSide = 4;

    // `exactHeight`: the texture only as high as its frames reach (see AtlasPacker).
    static bool write(const std::vector<NamedImage>& frames, const std::string& base, int maxWidth,
                      std::string& error, bool exactHeight = false);
    // The atlas image and plist text, without touching the disk.
    static bool compose(const std::vector<NamedImage>& frames, const std::string& textureFileName,
                        int maxWidth, Image& atlas, std::string& plist, std::string& error,
                        bool exactHeight = false);
    // The largest axis-aligned rectangle of pixels with alpha 255 (x, y, w, h from the top left; the
    // first of equal areas, scanning rows top down); zero size when no pixel is opaque.
    static std::array<int, 4> largestOpaqueRect(const Image& image);
};

} // namespace respack
