#pragma once

#include "tools/respack/Image.h"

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
};

// Packs frames into one texture and writes it as `<base>.png` and `<base>.plist` (the texture-packer
// property list, format 2: `frames` with frame / offset / rotated / sourceColorRect / sourceSize, and
// `metadata` with format, size and textureFileName). Frames are stored unrotated and, unless `trim` is set,
// untrimmed, with
// `kPadding` pixels around each filled by repeating its edge pixels.
class AtlasWriter {
public:
    static constexpr int kPadding = 2;

    static bool write(const std::vector<NamedImage>& frames, const std::string& base, int maxWidth,
                      std::string& error);
    // The atlas image and plist text, without touching the disk.
    static bool compose(const std::vector<NamedImage>& frames, const std::string& textureFileName,
                        int maxWidth, Image& atlas, std::string& plist, std::string& error);
};

} // namespace respack
