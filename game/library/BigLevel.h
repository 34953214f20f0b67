#pragma once

#include "game/library/BigSlice.h"
#include "game/library/LevelDataSourceBase.h"
#include "game/model/PixelContainer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// A big puzzle: a packaged picture larger than the board, with its own palette of 32-bit colours,
// played slice by slice. Its packaged file ("big/%d.dat") is one MessagePack object:
// {"w", "h", "frames", "speed", "palette": [0xAARRGGBB, ...], "bitmap": [k, ...] (w x h x frames
// palette entries, index x + w * (y + frame * h), 0 = no cell), "slices": [{"color", "slices": [[x0, y0,
// x1, y1, ...], ...]}, ...], "desc": {"en", "zh"}}.
class BigLevel : public LevelDataSourceBase, public PixelContainer {
public:
    // A new, empty, self-releasing big puzzle with this id (1..7, also its file number).
    static BigLevel* create(int id);
    // Decodes a packaged file strictly; none when the bytes are not MessagePack or the object does not
    // hold a whole, consistent puzzle. `chinese` picks the description's language.
    static BigLevel* fromMsgPack(int id, const std::vector<uint8_t>& bytes, bool chinese);

    // Fills the puzzle from the file's object; false when a key is missing or ill-typed, or the bitmap
    // does not match the size or names palette entries that do not exist (the puzzle is then unusable).
    bool readJson(const nlohmann::json& object, bool chinese);

    int getId() const { return id; }
    int getWidth() const { return w; }
    int getHeight() const { return h; }
    const std::string& getDesc() const { return desc; }
    int getSliceCount() const { return int(slices.size()); }
    const BigSlice& getSlice(int index) const { return slices.at(size_t(index)); }

    // Progress, kept by BigLevelStore under this puzzle's id: slices completed, at most the slice count.
    int getFinishCount() const;
    void setFinishCount(int n);
    // The most recently completed slice (at finish count - 1), or null while none is.
    const BigSlice* getLastSlice() const;
    // The slice to play next: the first not completed, or the first again once the picture is whole.
    int getNextIndex() const;
    bool isFinished() const;
    // Whether playing the next slice takes a rewarded video (one video, one play).
    bool isNextLocked() const;
    // The puzzle's position in the store (its place in the gallery), or -1 when it is not there.
    int getStoreIndex() const;

    // The palette colour (0xAARRGGBB) of a cell in a frame below the frame count; 0 outside the picture
    // and for no cell.
    uint32_t getColor(int x, int y, int frame) const;

    bool contains(IVec2 p) const override;
    // Every cell with a colour in frame 0, row by row from the bottom, left to right.
    void visit(const CellVisitor& fn) const override;
    // The same walk in `frame`, with each cell's palette colour.
    void visit(int frame, const ColorVisitor& fn) const override;
    int getFrameCount() const override { return frameCount; }
    float getSpeed() const override { return speed; }

    int id = 0;
    int w = 0;
    int h = 0;
    int frameCount = 0;
    float speed = 0.5f;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> bitmap;
    std::vector<BigSlice> slices;
    std::string desc;

protected:
    explicit BigLevel(int id_) : id(id_) {}
};

} // namespace game
