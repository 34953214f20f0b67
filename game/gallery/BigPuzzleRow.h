#pragma once

#include "game/ui/TableViewCell.h"

namespace eng {
class DrawNode;
class Label;
} // namespace eng

namespace game {

// The big-puzzle row of a built-in section: the packaged big picture ("big/%d.dat") drawn small in a
// framed card with its title. Playing it belongs to the big-puzzle screens, which this row does not
// open.
class BigPuzzleRow : public TableViewCell {
public:
    static constexpr float kHeight = 707.f;
    static BigPuzzleRow* create();

    // Shows big puzzle `number` (0-based; its file is number + 1). False when the file cannot be read.
    bool bind(int number);
    int getNumber() const { return number_; }
    eng::DrawNode* getPicture() const { return picture_; }

protected:
    BigPuzzleRow() = default;
    bool initRow();

private:
    int number_ = -1;
    eng::DrawNode* picture_ = nullptr;
    eng::Label* title_ = nullptr;
    eng::Label* desc_ = nullptr;
};

} // namespace game
