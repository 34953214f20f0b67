/*
 * Turns a styled string into a premultiplied RGBA image with its ink bounds. The UTF-8 text is
 * decoded, split into paragraphs at newlines, and each paragraph is cut into runs of one font,
 * shaped by HarfBuzz and wrapped into lines; the lines are then aligned, and FreeType glyphs are
 * blended into the image one by one. Loaded faces are shared between calls, and each holds just
 * one current size, so a size must be set on a face before it is measured, shaped or drawn. When
 * shrinking is asked for, the whole layout is repeated at smaller sizes before the image is
 * allocated.
 */
#include "engine/render/TextRasterizer.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace eng {
namespace {

const char* const kDefaultCjkFonts[] = {"fonts/wqy-microhei.ttc",
                                        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
const char* const kDefaultEmojiFonts[] = {"fonts/NotoColorEmoji.ttf",
                                          "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"};

// Malformed input becomes U+FFFD instead of failing. The lead byte gives the length n and its
// payload bits, and each following byte adds six more: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 0x6)
            cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 0xE)
            cp = c & 0x0F, n = 3;
        else if ((c >> 3) == 0x1E)
            cp = c & 0x07, n = 4;
        // A sequence that runs past the end of the string yields one replacement character and
        // ends decoding.
        if (i + n > text.size()) {
            out += char32_t(0xFFFD);
            break;
        }
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d >> 6) != 0x2) {
                // Consuming just the k bytes read so far lets decoding resume at the offending
                // byte: E4 41 42 gives U+FFFD, then 'A' and 'B'.
                cp = 0xFFFD, n = k;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        out += n == 1 && c >= 0x80 ? char32_t(0xFFFD) : cp;
        i += n;
    }
    return out;
}

// These code points modify or connect the one before them (zero-width joiner, variation selectors,
// skin tones, enclosing keycap), so they must stay in its font run, or the shaper could not
// combine them.
bool isJoiner(char32_t c) {
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x20E3;
}
bool isEmojiLike(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           c == 0x2764 || c == 0x00A9 || c == 0x00AE;
}
// A line may break before or after these without a space. The last range covers emoji, so a row of
// emoji wraps too.
bool isWideBreakable(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1F000 && c <= 0x1FAFF);
}
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

struct FontFace {
    // FreeType reads from this memory for as long as the face is open, so the bytes must live as
    // long as the face and must not be changed.
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    bool bitmapOnly = false;
    float scale = 1.f; // from the face's pixel size to the wanted one (fixed-strike fonts)
    // Last size passed to setSize. Requested sizes are at least 1, so the initial -1 forces the
    // first call to do its work.
    float sizeSet = -1.f;
};

struct Glyph {
    FontFace* font;
    uint32_t index;
    // Already scaled to image pixels. yOffset points up, as in font space, so drawing subtracts it
    // from the baseline.
    float advance, xOffset, yOffset;
    uint32_t cluster; // index into the paragraph's code points
};

struct Line {
    std::vector<Glyph> glyphs;
    float width = 0.f;
};

// The bounding rectangle of the pixels whose alpha is above 0.
void findInk(const Image& image, RasterizedText& out) {
    const int w = image.width(), h = image.height();
    const uint8_t* pixels = image.pixels().data();
    // Starts as an empty box: any inked row pulls the edges inwards to real values, and right
    // staying at -1 means that no pixel had alpha.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(w) * 4;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (row[size_t(x) * 4 + 3] != 0) {
                first = x;
                break;
            }
        if (first < 0)
            continue;
        // Scanning back from the right edge skips the middle of the row. It cannot miss, since it
        // stops at `first` at the latest.
        for (int x = w - 1; x >= first; --x)
            if (row[size_t(x) * 4 + 3] != 0) {
                last = x;
                break;
            }
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) {
        out.inkLeft = out.inkTop = out.inkWidth = out.inkHeight = 0;
        return;
    }
    // Both edges are inclusive, hence the + 1: ink in columns 3 to 7 is 5 wide. Rows count from
    // the top of the image.
    out.inkLeft = left;
    out.inkTop = top;
    out.inkWidth = right - left + 1;
    out.inkHeight = bottom - top + 1;
}

} // namespace

struct TextRasterizer::Impl {
    FT_Library library = nullptr;
    // Keyed by the name asked for. A null entry records a font that failed to load; the unique_ptr
    // keeps FontFace addresses stable, which glyphs rely on, when the map grows.
    std::unordered_map<std::string, std::unique_ptr<FontFace>> faces;
    std::vector<std::string> cjkFonts{std::begin(kDefaultCjkFonts), std::end(kDefaultCjkFonts)};
    std::vector<std::string> emojiFonts{std::begin(kDefaultEmojiFonts), std::end(kDefaultEmojiFonts)};

    Impl() { FT_Init_FreeType(&library); }

    // Loads on first use and returns the stored result afterwards, failures included, so a missing
    // font is not read from disk again on every text. Null when the file is unreadable or FreeType
    // rejects it.
    FontFace* face(const std::string& name) {
        auto it = faces.find(name);
        if (it != faces.end())
            return it->second.get();
        auto font = std::make_unique<FontFace>();
        std::optional<std::vector<uint8_t>> bytes = FileUtils::getInstance().readBytes(name);
        if (bytes)
            font->bytes = std::move(*bytes);
        if (!bytes || FT_New_Memory_Face(library, font->bytes.data(), FT_Long(font->bytes.size()), 0,
                                         &font->face) != 0) {
            faces[name] = nullptr;
            return nullptr;
        }
        font->bitmapOnly = !FT_IS_SCALABLE(font->face) && font->face->num_fixed_sizes > 0;
        // The HarfBuzz font takes its own reference on the face and gets its metrics from it, so
        // both follow the same size.
        font->hbFont = hb_ft_font_create_referenced(font->face);
        FontFace* raw = font.get();
        faces[name] = std::move(font);
        return raw;
    }

    // The order of the names is the priority; later ones are not loaded once one succeeds.
    FontFace* firstFace(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (FontFace* f = face(name))
                return f;
        return nullptr;
    }

    // Does nothing when the face already has this size, so callers may call it before each use,
    // even per glyph.
    void setSize(FontFace* font, float pixels) {
        if (font->sizeSet == pixels)
            return;
        font->sizeSet = pixels;
        if (font->bitmapOnly) {
            // The strike closest above the wanted size, scaled down when drawn.
            int best = 0;
            for (int i = 0; i < font->face->num_fixed_sizes; ++i)
                if (font->face->available_sizes[i].y_ppem >= font->face->available_sizes[best].y_ppem)
                    best = i;
            FT_Select_Size(font->face, best);
            // Strike sizes are in 1/64 pixel: y_ppem 6976 is 109 pixels, so a wanted size of 27.25
            // gives a scale of 0.25.
            font->scale = pixels / (float(font->face->available_sizes[best].y_ppem) / 64.f);
        } else {
            // Scalable fonts are set to a whole pixel size, so 13.4 renders as 13 and needs no
            // further scaling.
            FT_Set_Pixel_Sizes(font->face, 0, FT_UInt(std::max(1.f, std::round(pixels))));
            font->scale = 1.f;
        }
        // HarfBuzz keeps a copy of the face's scale; without this call it would go on shaping with
        // the previous size.
        hb_ft_font_changed(font->hbFont);
    }

    // Glyph index 0 is FreeType's answer for a character the font lacks.
    bool hasGlyph(FontFace* font, char32_t c) { return font && FT_Get_Char_Index(font->face, c) != 0; }

    // Splits a paragraph into runs of one font each and shapes them.
    std::vector<Glyph> shape(const std::u32string& text, FontFace* primary, float size) {
        // The fallbacks (megabytes each) are read only when a text first needs one.
        FontFace* cjkFace = nullptr;
        FontFace* emojiFace = nullptr;
        // Separate flags, because a null face can also mean that the search was made and found
        // nothing; it is then not repeated for each character.
        bool cjkLooked = false, emojiLooked = false;
        auto cjkFont = [&] {
            if (!cjkLooked)
                cjkFace = firstFace(cjkFonts), cjkLooked = true;
            return cjkFace;
        };
        auto emojiFont = [&] {
            if (!emojiLooked)
                emojiFace = firstFace(emojiFonts), emojiLooked = true;
            return emojiFace;
        };
        // One font per code point, starting as the primary. A character that no font covers keeps
        // the primary and shows that font's missing-glyph shape.
        std::vector<FontFace*> fontOf(text.size(), primary);
        for (size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (isJoiner(c) && i > 0) {
                fontOf[i] = fontOf[i - 1];
                continue;
            }
            // U+FE0F after a symbol asks for its emoji form: a heart U+2764 followed by it goes to
            // the emoji font first, while a bare U+2764 uses the primary font if that has it.
            bool preferEmoji = isEmojiLike(c) && i + 1 < text.size() && text[i + 1] == 0xFE0F;
            if (preferEmoji && hasGlyph(emojiFont(), c))
                fontOf[i] = emojiFont();
            else if (hasGlyph(primary, c) || isSpace(c))
                fontOf[i] = primary;
            else if (hasGlyph(cjkFont(), c))
                fontOf[i] = cjkFont();
            else if (hasGlyph(emojiFont(), c))
                fontOf[i] = emojiFont();
        }
        std::vector<Glyph> glyphs;
        // Each pass takes the longest stretch of code points sharing a font, since HarfBuzz shapes
        // with one font at a time.
        for (size_t start = 0; start < text.size();) {
            size_t end = start;
            while (end < text.size() && fontOf[end] == fontOf[start])
                ++end;
            FontFace* font = fontOf[start];
            setSize(font, size);
            hb_buffer_t* buffer = hb_buffer_create();
            // The whole paragraph is passed with the run as a slice of it, so the shaper sees the
            // neighbouring context and cluster values index the paragraph rather than the run.
            hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
                                unsigned(start), int(end - start));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font->hbFont, buffer, nullptr, 0);
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            // Positions come in 1/64 pixel at the face's size; the scale then brings fixed-strike
            // fonts to the wanted size. One glyph may stand for several code points, and the
            // reverse.
            for (unsigned g = 0; g < count; ++g)
                glyphs.push_back({font, info[g].codepoint, pos[g].x_advance / 64.f * font->scale,
                                  pos[g].x_offset / 64.f * font->scale, pos[g].y_offset / 64.f * font->scale,
                                  info[g].cluster});
            hb_buffer_destroy(buffer);
            start = end;
        }
        return glyphs;
    }

    // Greedy wrapping at spaces and between wide (CJK) characters; a word wider than the line breaks
    // between characters.
    static void wrap(const std::u32string& text, std::vector<Glyph> glyphs, float maxWidth,
                     std::vector<Line>& out) {
        Line line;
        size_t lastBreak = 0; // glyph index after which the line may end (0 = none)
        // Spaces at the end of a line take no width, so they neither cause a wrap nor shift
        // centred or right-aligned text. A line of spaces alone measures 0.
        auto trimmedWidth = [&](const std::vector<Glyph>& gs, size_t count) {
            float w = 0.f, trailing = 0.f;
            for (size_t i = 0; i < count; ++i) {
                w += gs[i].advance;
                trailing = isSpace(text[gs[i].cluster]) ? trailing + gs[i].advance : 0.f;
            }
            return w - trailing;
        };
        for (size_t i = 0; i < glyphs.size(); ++i) {
            line.glyphs.push_back(glyphs[i]);
            char32_t c = text[glyphs[i].cluster];
            float width = trimmedWidth(line.glyphs, line.glyphs.size());
            // The 0.01 absorbs float rounding. A single glyph wider than the limit still gets its
            // line, because a line needs two glyphs before it can be split. A maxWidth of 0 or
            // less turns wrapping off.
            if (maxWidth > 0.f && width > maxWidth + 0.01f && line.glyphs.size() > 1 && !isSpace(c)) {
                // With advances of 10 and a limit of 35, "ab cd" overflows at 'c' (40). lastBreak
                // is 3, so "ab " is finished with width 20 and 'c' starts the next line. Without a
                // break point, just the newest glyph moves down.
                size_t keep = lastBreak > 0 ? lastBreak : line.glyphs.size() - 1;
                Line finished;
                finished.glyphs.assign(line.glyphs.begin(), line.glyphs.begin() + long(keep));
                finished.width = trimmedWidth(finished.glyphs, finished.glyphs.size());
                std::vector<Glyph> rest(line.glyphs.begin() + long(keep), line.glyphs.end());
                // Spaces at the wrap point must not indent the new line. The loop leaves at least
                // the glyph that overflowed, which is not a space.
                while (!rest.empty() && isSpace(text[rest.front().cluster]))
                    rest.erase(rest.begin());
                out.push_back(std::move(finished));
                line.glyphs = std::move(rest);
                // Break positions counted glyphs of the old line, so they are found again among
                // the glyphs carried over.
                lastBreak = 0;
                for (size_t k = 0; k < line.glyphs.size(); ++k)
                    if (isSpace(text[line.glyphs[k].cluster]) ||
                        isWideBreakable(text[line.glyphs[k].cluster]))
                        lastBreak = k + 1;
                continue;
            }
            if (isSpace(c) || isWideBreakable(c))
                lastBreak = line.glyphs.size();
            else if (i + 1 < glyphs.size() && isWideBreakable(text[glyphs[i + 1].cluster]))
                lastBreak = line.glyphs.size();
        }
        line.width = trimmedWidth(line.glyphs, line.glyphs.size());
        // Pushed even when empty, so a blank paragraph still takes up one line of height.
        out.push_back(std::move(line));
    }

    struct Layout {
        std::vector<Line> lines;
        std::vector<std::u32string> paragraphs;
        // Parallel to `lines`: the index of the paragraph each line came from, which is the text
        // its glyphs' clusters refer to.
        std::vector<size_t> paragraphOf;
        float lineHeight = 0.f, ascender = 0.f, maxWidth = 0.f;
    };

    // Replaces `out` entirely, so it can be called again with another size. wrapWidth of 0 or less
    // keeps each paragraph on one line.
    bool layout(const std::u32string& text, FontFace* primary, float size, float wrapWidth, Layout& out) {
        out = Layout();
        setSize(primary, size);
        const FT_Size_Metrics& m = primary->face->size->metrics;
        // Line metrics come from the primary font alone; fallback glyphs do not make a line
        // taller.
        out.ascender = m.ascender / 64.f * primary->scale;
        out.lineHeight = m.height / 64.f * primary->scale;
        std::u32string paragraph;
        auto flush = [&] {
            out.paragraphs.push_back(paragraph);
            size_t before = out.lines.size();
            wrap(out.paragraphs.back(), shape(out.paragraphs.back(), primary, size), wrapWidth, out.lines);
            for (size_t k = before; k < out.lines.size(); ++k)
                out.paragraphOf.push_back(out.paragraphs.size() - 1);
            paragraph.clear();
        };
        for (char32_t c : text) {
            if (c == '\n')
                flush();
            else if (c != '\r')
                paragraph += c;
        }
        // The last paragraph has no newline to end it. Empty text therefore gives one line, and
        // "a\n" gives two.
        flush();
        for (const Line& line : out.lines)
            out.maxWidth = std::max(out.maxWidth, line.width);
        return true;
    }

    // Source-over with premultiplied colour: r, g and b must already be multiplied by a. Pixels
    // outside the image are dropped, so callers need not clip.
    static void blendPixel(Image& image, int x, int y, float r, float g, float b, float a) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || a <= 0.f)
            return;
        uint8_t* p = image.pixels().data() + (size_t(y) * size_t(image.width()) + size_t(x)) * 4;
        float inv = 1.f - a;
        // The 0.5 rounds to nearest and the min keeps the conversion within a byte: 0.5 over an
        // empty pixel stores 128.
        p[0] = uint8_t(std::min(255.f, r * 255.f + p[0] * inv + 0.5f));
        p[1] = uint8_t(std::min(255.f, g * 255.f + p[1] * inv + 0.5f));
        p[2] = uint8_t(std::min(255.f, b * 255.f + p[2] * inv + 0.5f));
        p[3] = uint8_t(std::min(255.f, a * 255.f + p[3] * inv + 0.5f));
    }

    // The pen and baseline are in image pixels with y pointing down. FreeType reuses one glyph
    // slot per face, so the bitmap must be consumed before the next load on that face.
    void drawGlyph(Image& image, const Glyph& glyph, float penX, float baseline, Color4F color) {
        FontFace* font = glyph.font;
        FT_Int32 flags = FT_LOAD_RENDER | (font->bitmapOnly ? FT_LOAD_COLOR : 0);
        // A glyph that fails to load is left blank; the caller still advances the pen, so the rest
        // of the line keeps its place.
        if (FT_Load_Glyph(font->face, glyph.index, flags) != 0)
            return;
        FT_GlyphSlot slot = font->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            // A colour emoji: area-average the strike down to the wanted size, keep its own colours.
            float s = font->scale;
            // The bitmap's offsets are in strike pixels and need the scale, while penX and the
            // glyph's offsets are already in image pixels.
            float left = penX + glyph.xOffset + slot->bitmap_left * s;
            float top = baseline - glyph.yOffset - slot->bitmap_top * s;
            int x0 = int(std::floor(left)), y0 = int(std::floor(top));
            int x1 = int(std::ceil(left + bitmap.width * s)), y1 = int(std::ceil(top + bitmap.rows * s));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    // The target pixel mapped back into the strike. At scale 0.25 with a whole
                    // `left`, each target pixel covers 4 by 4 strike pixels and averages 16 of
                    // them.
                    float sx0 = (x - left) / s, sx1 = (x + 1 - left) / s;
                    float sy0 = (y - top) / s, sy1 = (y + 1 - top) / s;
                    float sum[4] = {0, 0, 0, 0}, weight = 0.f;
                    for (int sy = std::max(0, int(sy0)); sy < std::min(int(bitmap.rows), int(std::ceil(sy1)));
                         ++sy) {
                        for (int sx = std::max(0, int(sx0));
                             sx < std::min(int(bitmap.width), int(std::ceil(sx1))); ++sx) {
                            const uint8_t* p = bitmap.buffer + sy * bitmap.pitch + sx * 4;
                            sum[0] += p[2], sum[1] += p[1], sum[2] += p[0],
                                sum[3] += p[3]; // BGRA, premultiplied
                            weight += 1.f;
                        }
                    }
                    // No strike pixel under this target pixel: skipping it avoids a division by
                    // zero below.
                    if (weight <= 0.f)
                        continue;
                    // Averages the sums and brings them to the 0..1 range. The text colour
                    // contributes its alpha alone, so emoji fade with the text but are not tinted.
                    float k = color.a / (255.f * weight);
                    blendPixel(image, x, y, sum[0] * k, sum[1] * k, sum[2] * k, sum[3] * k);
                }
            }
            return;
        }
        // The pen is rounded to a whole pixel here, so the rendered bitmap is copied pixel for
        // pixel without resampling.
        int left = int(std::lround(penX + glyph.xOffset)) + slot->bitmap_left;
        int top = int(std::lround(baseline - glyph.yOffset)) - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                float coverage;
                // One bit per pixel, the leftmost in the highest bit: column 10 is bit 5 of byte
                // 1.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    coverage = (bitmap.buffer[row * bitmap.pitch + col / 8] >> (7 - col % 8)) & 1 ? 1.f : 0.f;
                else
                    coverage = bitmap.buffer[row * bitmap.pitch + col] / 255.f;
                float a = coverage * color.a;
                blendPixel(image, left + int(col), top + int(row), color.r * a, color.g * a, color.b * a, a);
            }
        }
    }
};

// The text comes last, after the numeric fields, so a '|' inside it cannot be taken for one of
// their separators. The colour is packed into eight hex digits, red first: 255, 128, 0, 255 gives
// ff8000ff.
std::string TextDefinition::cacheKey() const {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "|%g|%gx%g|%d%d|%08x|%d%d|", fontSize, dimensions.width,
                  dimensions.height, int(hAlignment), int(vAlignment),
                  unsigned(color.r << 24 | color.g << 16 | color.b << 8 | color.a), int(underline),
                  int(shrinkToFit));
    return fontFile + numbers + text;
}

TextRasterizer::TextRasterizer() : impl_(std::make_unique<Impl>()) {}

TextRasterizer& TextRasterizer::getInstance() {
    // Allocated once and never destroyed, so references and loaded faces stay valid until the
    // process ends.
    static auto* rasterizer = new TextRasterizer();
    return *rasterizer;
}

int TextRasterizer::loadedFontCount() const {
    int count = 0;
    for (const auto& [name, face] : impl_->faces)
        count += face != nullptr;
    return count;
}

void TextRasterizer::setFallbackFonts(const std::string& cjkFont, const std::string& emojiFont) {
    // The built-in system path stays as the second choice. Faces loaded earlier remain in the map;
    // the new lists apply from the next shaping, which searches them afresh.
    impl_->cjkFonts = {cjkFont, kDefaultCjkFonts[1]};
    impl_->emojiFonts = {emojiFont, kDefaultEmojiFonts[1]};
}

// Returns false, with `out` untouched and the counter unchanged, when the primary font is not
// available; missing fallback fonts are not an error.
bool TextRasterizer::rasterize(const TextDefinition& def, RasterizedText& out) {
    FontFace* primary = impl_->face(def.fontFile);
    if (!primary) {
        logWarning("font not loaded: %s", def.fontFile.c_str());
        return false;
    }
    ++rasterizeCount_;
    std::u32string text = decodeUtf8(def.text);
    float size = std::max(1.f, def.fontSize);
    Impl::Layout layout;
    impl_->layout(text, primary, size, def.dimensions.width, layout);
    if (def.shrinkToFit && (def.dimensions.width > 0.f || def.dimensions.height > 0.f)) {
        auto fits = [&] {
            bool widthOk = def.dimensions.width <= 0.f || layout.maxWidth <= def.dimensions.width + 0.01f;
            bool heightOk = def.dimensions.height <= 0.f ||
                            layout.lines.size() * layout.lineHeight <= def.dimensions.height + 0.01f;
            // When wrapping, a too-long word shows as a line broken inside the word: shrink that away too.
            return widthOk && heightOk;
        };
        while (!fits() && size > 4.f) {
            // Steps of 5 percent but at least one pixel, down to 4: 40, 38, 36.1 and so on. Each
            // step needs a full layout, since line breaks change with the size. Text that still
            // does not fit at 4 is drawn as it is and clipped.
            size = std::max(4.f, size - std::max(1.f, size * 0.05f));
            impl_->layout(text, primary, size, def.dimensions.width, layout);
        }
    }
    float textHeight = float(layout.lines.size()) * layout.lineHeight;
    // A given dimension fixes the image size; one of 0 or less takes the size of the text. The
    // minimum of 1 further down keeps empty text from making an empty image.
    int width = int(std::ceil(def.dimensions.width > 0.f ? def.dimensions.width : layout.maxWidth));
    int height = int(std::ceil(def.dimensions.height > 0.f ? def.dimensions.height : textHeight));
    width = std::max(width, 1);
    height = std::max(height, 1);
    Image image(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0));

    float top = 0.f;
    // For text taller than the image, `top` goes negative here and below, and the overflowing rows
    // are clipped while blending.
    if (def.vAlignment == TextVAlignment::kCenter)
        top = (float(height) - textHeight) * 0.5f;
    else if (def.vAlignment == TextVAlignment::kBottom)
        top = float(height) - textHeight;
    Color4F color(def.color);
    float underlineOffset = 0.f, underlineThickness = 1.f;
    impl_->setSize(primary, size);
    if (FT_IS_SCALABLE(primary->face)) {
        // Underline metrics are in font units. With 2048 units per em at 32 pixels a unit is 1/64
        // pixel, so a position of -200 becomes 3.125 pixels below the baseline; the sign flips
        // because image rows grow downwards.
        float unitsToPixels = primary->face->size->metrics.y_ppem / float(primary->face->units_per_EM);
        underlineOffset = -primary->face->underline_position * unitsToPixels;
        underlineThickness = std::max(1.f, primary->face->underline_thickness * unitsToPixels);
    }
    float inkLeft = float(width), inkRight = 0.f;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        float x = 0.f;
        if (def.hAlignment == TextHAlignment::kCenter)
            x = (float(width) - line.width) * 0.5f;
        else if (def.hAlignment == TextHAlignment::kRight)
            x = float(width) - line.width;
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x + line.width);
        // Each baseline is rounded from the exact position, so errors do not add up: ascender 18.6
        // and line height 23.4 give 19, 42 and 65.
        float baseline = std::round(top + layout.ascender + float(i) * layout.lineHeight);
        float pen = x;
        for (const Glyph& glyph : line.glyphs) {
            impl_->setSize(glyph.font, size);
            impl_->drawGlyph(image, glyph, pen, baseline, color);
            pen += glyph.advance;
        }
        if (def.underline && line.width > 0.f) {
            // The font's position is the middle of the stroke, so half the thickness is taken off
            // to reach its top row. Baseline 42, offset 3.125 and thickness 1.5625 fill rows 44
            // and 45.
            int y0 = int(std::round(baseline + underlineOffset - underlineThickness * 0.5f));
            for (int y = y0; y < y0 + int(std::round(underlineThickness)); ++y)
                for (int px = int(std::floor(x)); px < int(std::ceil(x + line.width)); ++px)
                    Impl::blendPixel(image, px, y, color.r * color.a, color.g * color.a, color.b * color.a,
                                     color.a);
        }
    }
    // The blending above wrote colours already multiplied by alpha, and the image has to carry
    // that fact to whoever draws it.
    image.markPremultiplied();
    findInk(image, out);
    out.image = std::move(image);
    out.fontSize = size;
    out.lineCount = int(layout.lines.size());
    float inkTop = top, inkBottom = top + textHeight;
    // Unlike the pixel bounds from findInk, this box comes from line widths and line heights, with
    // y measured up from the bottom: in an image 100 high, text 40 high starting at row 30 has its
    // lower edge at 30.
    out.inkBox = Rect(std::max(0.f, inkLeft), float(height) - inkBottom, std::max(0.f, inkRight - inkLeft),
                      textHeight);
    (void)inkTop;
    return true;
}

} // namespace eng
