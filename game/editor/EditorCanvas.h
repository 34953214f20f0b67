#pragma once

#include "game/model/AutoCutter.h"
#include "game/model/IVec2.h"
#include "game/model/MaskGroups.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace game {

class LevelDataInternal;

// One drawn cell: its place and one palette colour (1..20) per frame, never empty. A list shorter than
// the frame count shows its last colour on the missing frames.
struct CanvasBlock {
    IVec2 cell;
    std::vector<uint8_t> colors;

    uint8_t colorAt(int frame) const;
    bool operator==(const CanvasBlock&) const = default;
};

// What is wrong with a canvas that cannot become a level: the text to show (a kString key) and, for a
// piece that is too tall, which of groups() it is.
struct CanvasProblem {
    int text = 0; // 0: nothing is wrong
    int group = -1;
    explicit operator bool() const { return text != 0; }
};

// The editor's picture as data: the blocks in the order they were drawn, the piece mask of each cell and
// the number of frames. Every change of the picture is an operation here; the editor scene shows the
// result. Copies are cheap (at most 288 cells), which is what the undo history keeps.
class EditorCanvas {
public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 18;
    static constexpr int kMinBlocks = 10;
    static constexpr int kMinPieces = 3;
    static constexpr int kMaxPieceHeight = 8;
    // Mask colours the editor's own buttons offer (0..13); the cutter may use up to AutoCutter::kMaxPieces.
    static constexpr int kHandMaskColors = 14;
    static constexpr uint8_t kEraser = 0;

    std::vector<CanvasBlock> blocks;
    std::map<IVec2, uint8_t> masks; // cell -> mask colour; only on cells that hold a block
    int frameCount = 1;

    bool operator==(const EditorCanvas&) const = default;

    static bool isOnBoard(IVec2 cell) { return cell.x >= 0 && cell.x < kWidth && cell.y >= 0 && cell.y < kHeight; }

    const CanvasBlock* find(IVec2 cell) const;
    int blockCount() const { return int(blocks.size()); }
    bool empty() const { return blocks.empty(); }

    // Paints `color` at `cell` on `frame`: recolours that frame of a block (padding its list with its
    // last colour first); a new block is made only on frame 0 and only on the board; the eraser (0)
    // removes a block and its mask on frame 0 and does nothing on other frames. True when it changed.
    bool paint(IVec2 cell, uint8_t color, int frame);
    // Sets the mask colour of a cell that holds a block; true when it changed.
    bool setMask(IVec2 cell, uint8_t mask);
    // Every block repeats its colour of frame `index` at `index`, so the frame after it is a copy.
    void insertFrame(int index);
    // Removes frame `index` (only with more than one frame): lists longer than index and longer than one
    // lose that entry.
    bool deleteFrame(int index);
    // Shifts blocks and masks one cell. A drawing wholly on the board moves only when it stays there; one
    // that is not (or an empty canvas) always moves. True when it moved.
    bool move(kDirection direction);
    // Replaces the masks by an automatic cut into `pieces`; false and nothing changed when the cutter
    // refuses the count or there is nothing drawn.
    bool autoCut(int pieces, std::mt19937* random = nullptr);

    // The candidate pieces: cells of one mask colour touching at a side or a corner.
    std::vector<MaskGroup> groups() const;
    // Bounds of the blocks; empty (w 0) without any.
    IRect bounds() const;
    // Why the canvas cannot become a level, in the order the player fixes things: a block off the board,
    // a block without a mask, fewer than kMinPieces pieces, a piece spanning more than kMaxPieceHeight
    // rows. These are also the server's checks of an upload.
    CanvasProblem check() const;
    // The picture of the level: one piece per group, cells with their colour lists, each piece
    // normalised. Null when check() finds a problem.
    LevelDataInternal* toPicture(float speed) const;

    // The draft object (see DraftData): null for an empty canvas.
    nlohmann::json toDraft() const;
    // Reads a draft leniently: entries that are not arrays of integers are skipped, colours outside
    // 1..20 dropped, a block without a colour left out, a second block on one cell ignored, masks only
    // kept on cells that hold a block. The frame count is the longest colour list.
    static EditorCanvas fromDraft(const nlohmann::json& draft);
    // A canvas from a level's picture: pieces in order get mask colours 0, 1, ... 13, 0, ...; blocks
    // whose first colour is not a palette colour are skipped.
    static EditorCanvas fromPicture(const LevelDataInternal& picture);

    // The cells painted by one touch at `cell` with mirror drawing: the cell itself and its images in the
    // vertical axis between columns 7 and 8 and/or the horizontal axis between rows 8 and 9, without
    // repeats.
    static std::vector<IVec2> mirrored(IVec2 cell, bool vertical, bool horizontal);

private:
    CanvasBlock* findMutable(IVec2 cell);
};

} // namespace game
