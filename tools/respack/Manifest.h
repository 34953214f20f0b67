#pragma once

#include <map>
#include <string>
#include <vector>

namespace respack {

using Params = std::map<std::string, std::string>;

// One line of a manifest that makes an image: a frame of the sheet, or a loose image file.
struct ManifestEntry {
    enum Kind { kFrame, kImage, kGap };
    Kind kind = kFrame;
    std::string name;   // frame name, or path of the loose image below the resource root
    std::string source; // path of the source file, relative to the manifest's folder
    Params params;      // template parameters (after `set` defaults and `$name` references)
    int line = 0;
    bool placed = false; // at=X,Y: the frame's place in the sheet (its top left), not packed; a gap's size
    int x = 0, y = 0;
};

// A text manifest (one per sheet or image group):
//   sheet res/v2                 the atlas res/v2.png + res/v2.plist below the resource root
//   max-width 1024               widest atlas allowed (default 2048)
//   height used                  the texture only as high as its frames (nearest-filtered sheets only)
//   set blue=#30AAFF             a default parameter for the lines below; `$blue` refers to it
//   frame nav/back.png back.svg size=64
//   frame box.png ../shop/box.svg at=630,206   placed there (the frame's top left) instead of packed
//   image res/particles/star.png star.svg
//   gap 220x220                  packed like a frame of that size, left empty (a frame moved elsewhere)
// `#` starts a comment. A source ending in .svg is a template, one ending in .px a pixel grid.
class Manifest {
public:
    static bool parse(const std::string& text, const std::string& folder, Manifest& out, std::string& error);
    static bool load(const std::string& path, Manifest& out, std::string& error);

    std::string sheet; // empty: only loose images
    int maxWidth = 2048;
    bool exactHeight = false;
    std::string folder; // the folder sources are relative to
    std::vector<ManifestEntry> entries;
};

} // namespace respack
