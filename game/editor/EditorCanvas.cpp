/*
 * Edits a drawing held as coloured blocks and piece masks, checks whether it can become a level,
 * and converts it to and from drafts and level pictures. Blocks sit in a plain list that find()
 * walks, while masks sit in a map keyed by cell, so each operation has to keep the two in step.
 * Colour lists may be shorter than frameCount, and the frame operations rely on the last colour
 * standing for the missing frames. groups() derives the pieces from the masks afresh on each call,
 * and check() and toPicture() both build on it.
 */
#include "game/editor/EditorCanvas.h"

#include "game/editor/EditorTexts.h"
#include "game/model/LevelDataInternal.h"
#include "game/model/Palette.h"

#include <algorithm>
#include <set>

namespace game {

namespace {

bool isPaletteColor(int c) {
    return c >= 1 && c <= kMaxColor;
}

// The integers of a draft entry; false when it is not an array of integers at least `minimum` long.
bool readIntegers(const nlohmann::json& entry, size_t minimum, std::vector<int64_t>& out) {
    // Longer entries pass too, because a block entry carries one more number for each further
    // frame.
    if (!entry.is_array() || entry.size() < minimum)
        return false;
    out.clear();
    for (const auto& value : entry) {
        // A false return can leave out partly filled, so callers use the values only after true.
        if (!value.is_number_integer())
            return false;
        out.push_back(value.get<int64_t>());
    }
    return true;
}

// Cells off the board are let through here, since a drawing may be shifted partly outside it. The
// limits match the start values in bounds().
bool fitsCell(int64_t v) {
    return v >= -128 && v <= 127;
}

} // namespace

uint8_t CanvasBlock::colorAt(int frame) const {
    if (colors.empty())
        return 0;
    // With colours {3, 5}, frame 0 gives 3, frames 1 and 4 give 5, and a negative frame gives 3.
    return colors[size_t(std::clamp(frame, 0, int(colors.size()) - 1))];
}

const CanvasBlock* EditorCanvas::find(IVec2 cell) const {
    for (const CanvasBlock& block : blocks)
        if (block.cell == cell)
            return &block;
    return nullptr;
}

CanvasBlock* EditorCanvas::findMutable(IVec2 cell) {
    // Casting const away is legal because this method runs on a non-const canvas. The pointer goes
    // stale as soon as a block is added to or erased from the list.
    return const_cast<CanvasBlock*>(find(cell));
}

bool EditorCanvas::paint(IVec2 cell, uint8_t color, int frame) {
    if (color > kMaxColor || frame < 0)
        return false;
    CanvasBlock* block = findMutable(cell);
    if (color != kEraser) {
        if (block) {
            // Frames skipped over are filled with the colour they were already showing: {4}
            // painted 7 on frame 2 becomes {4, 4, 7}.
            if (block->colors.size() <= size_t(frame))
                block->colors.resize(size_t(frame) + 1, block->colors.back());
            if (block->colors[size_t(frame)] == color)
                return false;
            block->colors[size_t(frame)] = color;
            return true;
        }
        // A new list has to begin at frame 0, so later frames can only recolour blocks that exist.
        if (frame != 0 || !isOnBoard(cell))
            return false;
        blocks.push_back({cell, {color}});
        return true;
    }
    if (!block || frame != 0)
        return false;
    // The mask goes with its block, otherwise check() would count more masks than blocks.
    masks.erase(cell);
    // Subtracting data() turns the element pointer into its index, which erase needs as an
    // iterator.
    blocks.erase(blocks.begin() + (block - blocks.data()));
    return true;
}

bool EditorCanvas::setMask(IVec2 cell, uint8_t mask) {
    if (!find(cell) || mask >= AutoCutter::kMaxPieces)
        return false;
    // emplace leaves an existing mask alone, so `added` tells a first mask from a repeat. Setting
    // 0 on an unmarked cell is therefore a change, while setting 0 over 0 is not.
    auto [it, added] = masks.emplace(cell, mask);
    if (!added && it->second == mask)
        return false;
    it->second = mask;
    return true;
}

void EditorCanvas::insertFrame(int index) {
    // At index 1, {1, 2, 3} becomes {1, 2, 2, 3}. A list that ends before the index stays as it
    // is, since its last colour already covers the new frame.
    for (CanvasBlock& block : blocks)
        if (index >= 0 && size_t(index) < block.colors.size())
            block.colors.insert(block.colors.begin() + index, block.colors[size_t(index)]);
    ++frameCount;
}

bool EditorCanvas::deleteFrame(int index) {
    if (frameCount <= 1 || index < 0 || index >= frameCount)
        return false;
    // At index 1, {1, 2, 3} becomes {1, 3}. A single colour is kept because a block must never
    // have an empty list.
    for (CanvasBlock& block : blocks)
        if (block.colors.size() > size_t(index) && block.colors.size() > 1)
            block.colors.erase(block.colors.begin() + index);
    --frameCount;
    return true;
}

IRect EditorCanvas::bounds() const {
    if (blocks.empty())
        return {};
    // The start values are the far ends of the cell range, so the first block replaces them.
    // Columns 2 to 5 give a width of 4, both ends counted.
    int minX = 127, minY = 127, maxX = -128, maxY = -128;
    for (const CanvasBlock& block : blocks) {
        minX = std::min(minX, int(block.cell.x));
        minY = std::min(minY, int(block.cell.y));
        maxX = std::max(maxX, int(block.cell.x));
        maxY = std::max(maxY, int(block.cell.y));
    }
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

bool EditorCanvas::move(kDirection direction) {
    const IVec2 step = getMoveOffset(direction);
    const IRect r = bounds();
    auto inside = [](const IRect& rect) {
        return rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= kWidth && rect.y + rect.h <= kHeight;
    };
    // Only a step that would push a drawing from inside the board to outside is refused. One that
    // already sticks out may move either way, so it can be brought back.
    if (r.w > 0 && inside(r) && !inside(r.move(direction)))
        return false;
    for (CanvasBlock& block : blocks)
        block.cell = block.cell + step;
    // Map keys cannot be altered in place, so the shifted masks are gathered in a new map.
    std::map<IVec2, uint8_t> moved;
    for (const auto& [cell, mask] : masks)
        moved.emplace(cell + step, mask);
    masks = std::move(moved);
    return true;
}

bool EditorCanvas::autoCut(int pieces, std::mt19937* random) {
    std::set<IVec2> cells;
    for (const CanvasBlock& block : blocks)
        cells.insert(block.cell);
    if (cells.empty())
        return false;
    // The cut is built aside, so a refusal leaves the present masks untouched.
    PieceMap cut;
    if (!AutoCutter::cut(std::move(cells), pieces, cut, random))
        return false;
    masks.clear();
    for (const auto& [cell, mask] : cut)
        masks.emplace(cell, mask);
    return true;
}

std::vector<MaskGroup> EditorCanvas::groups() const {
    PieceMap map;
    for (const auto& [cell, mask] : masks)
        map.emplace(cell, mask);
    return groupMasks(map);
}

CanvasProblem EditorCanvas::check() const {
    for (const CanvasBlock& block : blocks)
        if (!isOnBoard(block.cell))
            return {kTextOffBoard};
    // Equal counts alone do not prove that the masks lie on the right cells, hence the lookup for
    // each block that follows.
    if (masks.size() != blocks.size())
        return {kTextNotMarked};
    for (const CanvasBlock& block : blocks)
        if (!masks.count(block.cell))
            return {kTextNotMarked};
    const std::vector<MaskGroup> pieces = groups();
    if (int(pieces.size()) < kMinPieces)
        return {kTextTooFewPieces};
    for (size_t i = 0; i < pieces.size(); ++i) {
        int minY = 127, maxY = -128;
        for (IVec2 cell : pieces[i].cells) {
            minY = std::min(minY, int(cell.y));
            maxY = std::max(maxY, int(cell.y));
        }
        // Both end rows count: rows 2 to 9 span 8 and pass, rows 2 to 10 span 9 and fail. The
        // index returned is a position in groups().
        if (maxY - minY + 1 > kMaxPieceHeight)
            return {kTextPieceTooTall, int(i)};
    }
    return {};
}

LevelDataInternal* EditorCanvas::toPicture(float speed) const {
    if (check())
        return nullptr;
    LevelDataInternal* picture = LevelDataInternal::create();
    picture->speed = speed;
    for (const MaskGroup& group : groups()) {
        ShapeData& shape = picture->addShape();
        for (IVec2 cell : group.cells)
            if (const CanvasBlock* block = find(cell); block && !block->colors.empty())
                shape.blocks.push_back({cell.x, cell.y, block->colors});
        shape.normalize();
    }
    return picture;
}

nlohmann::json EditorCanvas::toDraft() const {
    // The value stays null unless a list is added. frameCount is not written, as fromDraft() takes
    // it from the longest colour list.
    nlohmann::json draft;
    if (!blocks.empty()) {
        nlohmann::json list = nlohmann::json::array();
        for (const CanvasBlock& block : blocks) {
            // A block at (3, 4) with colours 5 and 6 is written as [3, 4, 5, 6].
            nlohmann::json entry = {int(block.cell.x), int(block.cell.y)};
            for (uint8_t c : block.colors)
                entry.push_back(unsigned(c));
            list.push_back(std::move(entry));
        }
        draft["blocks"] = std::move(list);
    }
    if (!masks.empty()) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [cell, mask] : masks)
            list.push_back({int(cell.x), int(cell.y), unsigned(mask)});
        draft["masks"] = std::move(list);
    }
    return draft;
}

EditorCanvas EditorCanvas::fromDraft(const nlohmann::json& draft) {
    EditorCanvas canvas;
    if (!draft.is_object())
        return canvas;
    std::vector<int64_t> values;
    if (auto it = draft.find("blocks"); it != draft.end() && it->is_array()) {
        for (const auto& entry : *it) {
            if (!readIntegers(entry, 3, values) || !fitsCell(values[0]) || !fitsCell(values[1]))
                continue;
            const IVec2 cell{int(values[0]), int(values[1])};
            if (canvas.find(cell))
                continue;
            CanvasBlock block{cell, {}};
            for (size_t i = 2; i < values.size(); ++i)
                if (isPaletteColor(int(std::clamp<int64_t>(values[i], -1, 255))))
                    block.colors.push_back(uint8_t(values[i]));
            if (block.colors.empty())
                continue;
            canvas.frameCount = std::max(canvas.frameCount, int(block.colors.size()));
            canvas.blocks.push_back(std::move(block));
        }
    }
    // Masks are read after the blocks because setMask() refuses a cell without one. Their range is
    // tested on the 64-bit value, as 256 would turn into 0 in a byte.
    if (auto it = draft.find("masks"); it != draft.end() && it->is_array()) {
        for (const auto& entry : *it) {
            if (!readIntegers(entry, 3, values) || !fitsCell(values[0]) || !fitsCell(values[1]) ||
                values[2] < 0 || values[2] >= AutoCutter::kMaxPieces)
                continue;
            canvas.setMask(IVec2(int(values[0]), int(values[1])), uint8_t(values[2]));
        }
    }
    return canvas;
}

EditorCanvas EditorCanvas::fromPicture(const LevelDataInternal& picture) {
    EditorCanvas canvas;
    int mask = 0;
    for (const ShapeData& shape : picture.shapes) {
        for (const BlockData& block : shape.blocks) {
            if (block.colors.empty() || !isPaletteColor(block.colors.front()))
                continue;
            const IVec2 cell = shape.offset + block.position();
            if (canvas.find(cell))
                continue;
            canvas.blocks.push_back({cell, block.colors});
            canvas.frameCount = std::max(canvas.frameCount, int(block.colors.size()));
            canvas.masks[cell] = uint8_t(mask);
        }
        // The number advances once per shape, even when its blocks were skipped; the fifteenth
        // shape starts again at 0.
        mask = (mask + 1) % kHandMaskColors;
    }
    return canvas;
}

std::vector<IVec2> EditorCanvas::mirrored(IVec2 cell, bool vertical, bool horizontal) {
    std::vector<IVec2> cells{cell};
    auto add = [&cells](IVec2 c) {
        if (std::find(cells.begin(), cells.end(), c) == cells.end())
            cells.push_back(c);
    };
    // `vertical` names the axis, so it flips the column. With both axes on, (3, 5) gives (12, 5),
    // (3, 12) and (12, 12) besides itself.
    const IVec2 flippedX(kWidth - 1 - cell.x, cell.y);
    const IVec2 flippedY(cell.x, kHeight - 1 - cell.y);
    if (vertical)
        add(flippedX);
    if (horizontal)
        add(flippedY);
    if (vertical && horizontal)
        add(IVec2(kWidth - 1 - cell.x, kHeight - 1 - cell.y));
    return cells;
}

} // namespace game
