#pragma once

#include "game/model/IVec2.h"

#include "engine/nodes/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// One drawn cell of the editor's canvas: the cell sprite of its colour, placed at the cell's centre, with
// one colour per animation frame (never empty; a short list shows its last colour on later frames).
class Block : public eng::Sprite {
public:
    // Null when the colour's sprite frame is missing.
    static Block* create(uint8_t color);

    void setLocation(IVec2 cell);
    IVec2 getLocation() const { return location_; }
    const std::vector<uint8_t>& getColors() const { return colors_; }
    void setColors(std::vector<uint8_t> colors);
    // Shows the colour of `frame` when the block has several colours, or always with `force`.
    void setAnimationFrame(int frame, bool force);
    // A copy of the colour at `index` inserted there, when the list reaches that far.
    void insertFrame(int index);
    uint8_t getShownColor() const { return shown_; }

protected:
    Block() = default;

private:
    void showColor(uint8_t color);

    IVec2 location_;
    std::vector<uint8_t> colors_;
    uint8_t shown_ = 0;
};

} // namespace game
