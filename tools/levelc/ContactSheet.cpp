#include "tools/levelc/ContactSheet.h"

#include "tools/levelc/LevelCompiler.h"

#include "game/model/Palette.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace levelc {

namespace {

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kBoard = 0xD1DEF2;
constexpr uint32_t kInk = 0x333333;
constexpr uint32_t kSecondaryInk = 0x8B9FBE;
constexpr uint32_t kPieceEdge = 0x202020;
constexpr uint32_t kSliceEdge = 0xE02020;
constexpr int kLevelCell = 8;
constexpr int kBigCell = 5;
constexpr int kMargin = 20;
constexpr int kGap = 16;
constexpr int kLabelHeight = 40;
constexpr int kSectionLabelWidth = 90;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * h, kPaper) {}

    void fill(int x, int y, int w, int h, uint32_t color) {
        for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
                pixels[size_t(j) * width + i] = color;
    }
    void blend(int x, int y, uint32_t color, int alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint32_t& p = pixels[size_t(y) * width + x];
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = int((p >> shift) & 0xFF);
            const int b = int((color >> shift) & 0xFF);
            out |= uint32_t((a * (255 - alpha) + b * alpha) / 255) << shift;
        }
        p = out;
    }
};

class Font {
public:
    explicit Font(const std::string& path) {
        if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0)
            ok_ = true;
    }
    ~Font() {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    bool ok() const { return ok_; }

    // Draws `text` with its baseline at y; clipped to maxWidth.
    void draw(Image& image, int x, int baseline, const std::string& text, int size, uint32_t color,
              int maxWidth) {
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
        int pen = x;
        for (unsigned char c : text) {
            if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = face_->glyph;
            if (pen + int(glyph->advance.x >> 6) > x + maxWidth)
                break;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
                for (unsigned column = 0; column < glyph->bitmap.width; ++column)
                    image.blend(pen + glyph->bitmap_left + int(column),
                                baseline - glyph->bitmap_top + int(row), color,
                                glyph->bitmap.buffer[row * glyph->bitmap.pitch + column]);
            pen += int(glyph->advance.x >> 6);
        }
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

uint32_t rgbOf(uint32_t argb) {
    return argb & 0xFFFFFF;
}

// Draws cells at `cell` pixels each with an edge wherever the neighbour belongs to another group.
// `owner` maps a cell (x, y up) to its group; `edges` gives the edge colour per pair of groups.
template <typename EdgeColor>
void drawCells(Image& image, int left, int top, int rows, int cell,
               const std::map<game::IVec2, uint32_t>& colors, const std::map<game::IVec2, int>& owner,
               EdgeColor edgeColor) {
    for (const auto& [c, color] : colors) {
        const int px = left + c.x * cell;
        const int py = top + (rows - 1 - c.y) * cell;
        image.fill(px, py, cell, cell, color);
        const int group = owner.at(c);
        const game::IVec2 neighbours[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
        for (int side = 0; side < 4; ++side) {
            const auto it = owner.find(neighbours[side]);
            const int other = it == owner.end() ? -1 : it->second;
            if (other == group)
                continue;
            const uint32_t edge = edgeColor(group, other);
            if (side == 0)
                image.fill(px, py, 1, cell, edge);
            else if (side == 1)
                image.fill(px + cell - 1, py, 1, cell, edge);
            else if (side == 2)
                image.fill(px, py, cell, 1, edge);
            else
                image.fill(px, py + cell - 1, cell, 1, edge);
        }
    }
}

void drawLevel(Image& image, Font& font, int left, int top, const CompiledLevel& level) {
    const int boardWidth = LevelSource::kBoardWidth * kLevelCell;
    const int boardHeight = LevelSource::kBoardHeight * kLevelCell;
    image.fill(left, top, boardWidth, boardHeight, kBoard);
    std::map<game::IVec2, uint32_t> colors;
    std::map<game::IVec2, int> owner;
    const game::LevelDataInternal& picture = *level.picture;
    for (size_t i = 0; i < picture.shapes.size(); ++i) {
        for (const game::BlockData& block : picture.shapes[i].blocks) {
            const game::IVec2 cell = block.position() + picture.shapes[i].offset;
            colors[cell] = rgbOf(game::getDrawColorArgb(block.colorAt(0)));
            owner[cell] = int(i);
        }
    }
    drawCells(image, left, top, LevelSource::kBoardHeight, kLevelCell, colors, owner,
              [](int, int) { return kPieceEdge; });
    const std::string title = std::to_string(level.source.id) + "  " + level.source.name;
    font.draw(image, left, top + boardHeight + 16, title, 13, kInk, boardWidth + kGap - 2);
    std::string facts = std::to_string(picture.shapes.size()) + " pieces";
    if (picture.getFrameCount() > 1)
        facts += ", " + std::to_string(picture.getFrameCount()) + " frames";
    font.draw(image, left, top + boardHeight + 32, facts, 11, kSecondaryInk, boardWidth);
}

void drawBig(Image& image, Font& font, int left, int top, const CompiledBig& big) {
    const nlohmann::json& o = big.object;
    const int w = o["w"];
    const int h = o["h"];
    const std::vector<uint32_t> palette = o["palette"];
    const std::vector<uint8_t> bitmap = o["bitmap"];
    std::map<game::IVec2, uint32_t> colors;
    std::map<game::IVec2, int> owner; // slice * 64 + small slice
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const int k = bitmap[size_t(x + w * y)])
                colors[{x, y}] = rgbOf(palette[size_t(k - 1)]);
    int slice = 0;
    for (const nlohmann::json& s : o["slices"]) {
        int small = 0;
        for (const nlohmann::json& cells : s["slices"]) {
            for (size_t i = 0; i + 1 < cells.size(); i += 2)
                owner[{int(cells[i]), int(cells[i + 1])}] = slice * 64 + small;
            ++small;
        }
        ++slice;
    }
    image.fill(left, top, w * kBigCell, h * kBigCell, kBoard);
    drawCells(image, left, top, h, kBigCell, colors, owner,
              [](int a, int b) { return b < 0 || a / 64 != b / 64 ? kSliceEdge : kPieceEdge; });
    const std::string title =
        "Big " + std::to_string(big.source.id) + "  " + std::to_string(slice) + " slices" +
        (o["frames"].get<int>() > 1 ? ", " + std::to_string(o["frames"].get<int>()) + " frames" : "");
    font.draw(image, left, top + h * kBigCell + 16, title, 13, kInk, std::max(w * kBigCell, 200));
    font.draw(image, left, top + h * kBigCell + 32, big.source.descEn, 11, kSecondaryInk,
              std::max(w * kBigCell, 200));
}

bool writePng(const Image& image, const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write the contact sheet";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot encode the contact sheet";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

bool ContactSheet::draw(const std::vector<CompiledLevel>& levels, const std::vector<CompiledBig>& bigPuzzles,
                        const std::string& fontPath, const std::string& path, std::string& error) {
    std::error_code ignored;
    if (const std::filesystem::path parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ignored);
    Font font(fontPath);
    if (!font.ok()) {
        error = "cannot load the font " + fontPath;
        return false;
    }
    const int tileWidth = LevelSource::kBoardWidth * kLevelCell + kGap;
    const int tileHeight = LevelSource::kBoardHeight * kLevelCell + kLabelHeight + kGap;
    const int perRow = LevelCompiler::kSectionSize;
    const int levelRows = int((levels.size() + perRow - 1) / perRow);
    int bigHeight = 0;
    int bigWidth = 0;
    for (const CompiledBig& big : bigPuzzles) {
        bigHeight = std::max(bigHeight, big.object["h"].get<int>() * kBigCell);
        bigWidth = std::max(bigWidth, big.object["w"].get<int>() * kBigCell);
    }
    const int bigTileWidth = std::max(bigWidth, 200) + kGap;
    const int width =
        std::max(2 * kMargin + kSectionLabelWidth + perRow * tileWidth, 2 * kMargin + 4 * bigTileWidth);
    const int bigRows = int((bigPuzzles.size() + 3) / 4);
    const int height =
        2 * kMargin + levelRows * tileHeight + bigRows * (bigHeight + kLabelHeight + kGap) + 30;
    Image image(width, height);

    for (size_t i = 0; i < levels.size(); ++i) {
        const int row = int(i) / perRow;
        const int top = kMargin + row * tileHeight;
        if (i % perRow == 0)
            font.draw(image, kMargin, top + 20, "Section " + std::to_string(row + 1), 14, kInk,
                      kSectionLabelWidth);
        drawLevel(image, font, kMargin + kSectionLabelWidth + int(i % perRow) * tileWidth, top, levels[i]);
    }
    int top = kMargin + levelRows * tileHeight + 10;
    if (!bigPuzzles.empty())
        font.draw(image, kMargin, top + 6, "Big puzzles", 14, kInk, 200);
    top += 20;
    for (size_t i = 0; i < bigPuzzles.size(); ++i) {
        const int row = int(i) / 4;
        drawBig(image, font, kMargin + int(i % 4) * bigTileWidth,
                top + row * (bigHeight + kLabelHeight + kGap), bigPuzzles[i]);
    }
    return writePng(image, path, error);
}

} // namespace levelc
