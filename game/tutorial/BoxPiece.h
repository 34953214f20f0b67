#pragma once

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"

#include <string>

namespace game {

// One of the three pieces of the story's box, drawn at scale 15: its picture, brighter while selected,
// where it starts and where it belongs (both from the screen centre). Its index is also its tag.
class BoxPiece : public eng::Sprite {
public:
    static constexpr int kCount = 3;
    static constexpr float kScale = 15.f;
    // A piece released closer than this to its place on both axes snaps there.
    static constexpr float kSnapDistance = 40.f;
    static constexpr float kSnapSeconds = 0.1f;

    static BoxPiece* create(int index);
    static eng::Vec2 getStartOffset(int index);
    static eng::Vec2 getDestOffset(int index);
    // "wizard/box1_nor.png" ... for index 0 ...; "_click" while selected.
    static std::string getFrameName(int index, bool selected);

    int getIndex() const { return index_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The piece's start and place on the screen.
    eng::Vec2 getStart() const;
    eng::Vec2 getDest() const;
    // Within kSnapDistance of its place on both axes.
    bool isInPlace() const;
    // Moves to its place in 0.1 s with the click.
    void moveToDest();

protected:
    BoxPiece() = default;
    bool init(int index);

private:
    int index_ = 0;
    bool selected_ = false;
};

} // namespace game
