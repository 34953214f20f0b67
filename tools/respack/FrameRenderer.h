#pragma once

#include "tools/respack/Image.h"
#include "tools/respack/Manifest.h"

#include <string>

namespace respack {

// Turns one source into pixels.
// - SVG templates (.svg): the placeholders are filled from the entry's parameters (SvgTemplate), then
//   librsvg renders the document at its own width and height, one pixel per design point.
// - Pixel grids (.px): a palette of one-character keys, a line "---", then the rows, top row first:
//       k #2B2B2B
//       w #FFFFFFFF
//       ---
//       .kk.
//       kwwk
//   '.' and ' ' are transparent. The grid is drawn at its native size; the parameter scale=N (integer)
//   repeats every pixel N × N times, for pixel art shown on linearly filtered sheets.
class FrameRenderer {
public:
    static bool renderFile(const std::string& path, const Params& params, Image& out, std::string& error);
    static bool renderSvg(const std::string& svg, Image& out, std::string& error);
    static bool renderPixelGrid(const std::string& text, int scale, Image& out, std::string& error);
};

} // namespace respack
