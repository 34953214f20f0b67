/*
 * Parses the text of a big puzzle into a BigSource and checks it. read takes the items in order,
 * goes on after a bad one so that later errors are reported too, then checks what is required, and
 * calls readFrames last. The palette and the symbol map grow together: a symbol maps to its
 * colour's position plus one, and colorAt returns 0 for a symbol that has no colour. When read
 * returns false, the output may be partly filled.
 */
#include "tools/levelc/BigSource.h"

namespace levelc {

namespace {

constexpr int kBoardWidth = 16;
constexpr int kBoardHeight = 18;
constexpr int kMaxPaletteSize = 255;

bool readColor(BigSource& big, const SourceItem& item, Diagnostics& d) {
    const std::vector<std::string> words = splitWords(item.value);
    const std::optional<uint32_t> rgb = words.size() == 2 ? parseRgb(words[1]) : std::nullopt;
    // The test on rgb comes first: it has a value only when there are exactly two words, so
    // words[0] exists when it is read.
    if (!rgb || words[0].size() != 1 || !PictureSource::isColorSymbol(words[0][0])) {
        d.error(big.file, item.line,
                "expected \"color: SYMBOL #RRGGBB\" (a symbol is one character, not . # or :)");
        return false;
    }
    if (big.paletteIndex.count(words[0][0])) {
        d.error(big.file, item.line, "symbol '" + words[0] + "' is already a colour");
        return false;
    }
    if (big.palette.size() >= size_t(kMaxPaletteSize)) {
        d.error(big.file, item.line, "more than 255 colours");
        return false;
    }
    // Pushed before the index is taken, so the first colour gets 1 and the last possible one 255.
    big.palette.push_back(*rgb);
    big.paletteIndex[words[0][0]] = int(big.palette.size());
    return true;
}

bool readSlice(BigSource& big, const SourceItem& item, Diagnostics& d) {
    const std::vector<std::string> words = splitWords(item.value);
    BigSliceSource slice;
    slice.line = item.line;
    bool ok = words.size() >= 4;
    int* fields[] = {&slice.x, &slice.y, &slice.w, &slice.h};
    for (size_t i = 0; ok && i < 4; ++i) {
        const std::optional<long long> value = parseInteger(words[i]);
        ok = value && *value >= 0 && *value <= 127;
        if (ok)
            *fields[i] = int(*value);
    }
    // The options come in pairs in either order, and a repeated one overrides the earlier. In "0 4
    // 16 9 pieces 6" the loop starts at "pieces" and takes 6 as its value.
    for (size_t i = 4; ok && i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
            ok = false;
        } else if (words[i] == "pieces") {
            const std::optional<long long> count = parseInteger(words[i + 1]);
            ok = count && *count >= 2 && *count <= 22;
            if (ok)
                slice.pieces = int(*count);
        } else if (words[i] == "color") {
            slice.color = parseRgb(words[i + 1]);
            ok = slice.color.has_value();
        } else {
            ok = false;
        }
    }
    // The first loop lets 0 through for all four numbers, so an empty width or height is refused
    // here.
    if (!ok || slice.w < 1 || slice.h < 1) {
        d.error(big.file, item.line, "expected \"slice: X Y W H [pieces N] [color #RRGGBB]\"");
        return false;
    }
    if (slice.w > kBoardWidth || slice.h > kBoardHeight) {
        d.error(big.file, item.line,
                "the slice is " + std::to_string(slice.w) + " x " + std::to_string(slice.h) +
                    " cells, larger than the 16 x 18 board");
        return false;
    }
    big.slices.push_back(slice);
    return true;
}

bool readFrames(BigSource& big, Diagnostics& d) {
    const SourceGrid& first = big.frames.front();
    if (first.height() == 0) {
        d.error(big.file, first.line, "the frame has no rows");
        return false;
    }
    if (first.width() > 127 || first.height() > 127) {
        d.error(big.file, first.line, "the picture is larger than 127 x 127 cells");
        return false;
    }
    bool ok = big.checkFrames([&](char symbol) { return big.paletteIndex.count(symbol) != 0; }, d);
    // The edge itself is allowed: x = 10 with w = 6 just fits a picture 16 wide.
    for (const BigSliceSource& slice : big.slices) {
        if (slice.x + slice.w > first.width() || slice.y + slice.h > first.height()) {
            d.error(big.file, slice.line, "the slice reaches outside the picture");
            ok = false;
        }
    }
    return ok;
}

} // namespace

// y counts from the bottom but rows are stored from the top, so y = 0 in a picture 18 high reads
// rows[17]. The arguments are not range-checked.
int BigSource::colorAt(int frame, int x, int y) const {
    const char symbol = frames[frame].rows[height() - 1 - y][x];
    const auto it = paletteIndex.find(symbol);
    return it == paletteIndex.end() ? 0 : it->second;
}

bool BigSource::read(const std::string& file, const std::string& text, BigSource& out, Diagnostics& d) {
    // The diagnostics may already hold errors from elsewhere, so only an increase counts against
    // this text.
    const size_t errorsBefore = d.errors().size();
    out = BigSource();
    out.file = file;
    for (const SourceItem& item : readSourceItems(file, text, {"frame"}, d)) {
        if (item.kind == SourceItem::kGrid) {
            out.frames.push_back(item.grid);
        } else if (out.readPictureKey(item, d)) {
            // speed or seed
        } else if (item.key == "id") {
            const std::optional<long long> id = parseInteger(item.value);
            if (!id || *id < 1 || *id > kMaxId)
                d.error(file, item.line, "a big puzzle's id is its file number, 1..7");
            else
                out.id = int(*id);
            // Set for a bad id too, so that it is not also reported as missing.
            out.idLine = item.line;
        } else if (item.key == "pieces") {
            const std::optional<long long> count = parseInteger(item.value);
            if (!count || *count < 2 || *count > 22)
                d.error(file, item.line, "the small-slice count must be in 2..22");
            else
                out.pieces = int(*count);
        } else if (item.key == "desc.en") {
            out.descEn = item.value;
        } else if (item.key == "desc.zh") {
            out.descZh = item.value;
        } else if (item.key == "color") {
            readColor(out, item, d);
        } else if (item.key == "slice") {
            readSlice(out, item, d);
        } else {
            d.error(file, item.line, "unknown key \"" + item.key + "\"");
        }
    }
    if (out.idLine == 0)
        d.error(file, 0, "no \"id:\" line");
    if (out.descEn.empty() || out.descZh.empty())
        d.error(file, 0, "a big puzzle needs both \"desc.en:\" and \"desc.zh:\"");
    if (out.slices.empty())
        d.error(file, 0, "no \"slice:\" lines");
    // A count of 0 means none was given; a slice with its own count does not need the common one.
    for (const BigSliceSource& slice : out.slices)
        if (slice.pieces == 0 && out.pieces == 0)
            d.error(file, slice.line, "no small-slice count: add \"pieces: N\" or \"pieces N\" to the slice");
    if (out.frames.empty()) {
        d.error(file, 0, "no \"frame\" grid");
        return false;
    }
    // The grids are left unchecked after any error, since a rejected colour line would make its
    // symbol look unknown there.
    if (d.errors().size() != errorsBefore)
        return false;
    return readFrames(out, d);
}

} // namespace levelc
