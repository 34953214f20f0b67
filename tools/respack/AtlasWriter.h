#pragma once

#include "tools/respack/Image.h"

#include <string>
#include <vector>

namespace respack {

struct NamedImage {
    std::string name;
    Image image;
};

// Packs frames into one texture and writes it as `<base>.png` and `<base>.plist` (the texture-packer
// property list, format 2: `frames` with frame / offset / rotated / sourceColorRect / sourceSize, and
// `metadata` with format, size and textureFileName). Frames are stored untrimmed and unrotated, with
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
