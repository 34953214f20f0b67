#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>

namespace eng {

enum class TextHAlignment { kLeft, kCenter, kRight };
enum class TextVAlignment { kTop, kCenter, kBottom };

// Everything that decides how a text looks when rasterised; equal definitions give equal pixels.
struct TextDefinition {
    std::string text;     // UTF-8; "\n" breaks lines
    std::string fontFile; // resource name of a TTF/OTF/TTC file
    float fontSize = 24.f;
    Size dimensions; // width > 0 wraps at that width; height > 0 fixes the box height
    TextHAlignment hAlignment = TextHAlignment::kLeft;
    TextVAlignment vAlignment = TextVAlignment::kTop;
    Color4B color{255, 255, 255, 255};
    bool underline = false;
    bool shrinkToFit = false; // with dimensions: lower the size until the text fits the box

    bool operator==(const TextDefinition&) const = default;
    std::string cacheKey() const;
};

struct RasterizedText {
    Image image;          // premultiplied; one pixel per point
    float fontSize = 0.f; // the size used (smaller than asked when shrunk)
    int lineCount = 0;
    Rect inkBox; // the laid-out text inside the image (points, origin lower left)
    // The smallest rectangle of whole pixels holding every pixel with ink (alpha above 0), in pixels from
    // the image's top left; empty for a text without ink.
    int inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
};

// Lays out and rasterises text with FreeType and HarfBuzz. Each run of characters is drawn with the first
// font that has its glyphs: the text's own font, then the CJK fallback, then the emoji fallback (a colour
// bitmap font, scaled from its fixed strike). Main thread only.
class TextRasterizer {
public:
    static TextRasterizer& getInstance();

    bool rasterize(const TextDefinition& definition, RasterizedText& out);

    // Fallback fonts by resource name; defaults name the packaged fonts, then the Debian font files.
    void setFallbackFonts(const std::string& cjkFont, const std::string& emojiFont);
    // How many texts were rasterised (label caching is measured with it).
    int rasterizeCount() const { return rasterizeCount_; }
    // How many font files have been read so far (the fallbacks only once a text needs them).
    int loadedFontCount() const;

private:
    TextRasterizer();
    ~TextRasterizer() = delete;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    int rasterizeCount_ = 0;
};

} // namespace eng
