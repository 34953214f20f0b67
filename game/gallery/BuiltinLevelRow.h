#pragma once

#include "game/ui/TableViewCell.h"

#include <array>

namespace game {

class BuiltinDataSource;
class LevelWidget2;

// A row of the built-in gallery: two level cards side by side, centred in a row the screen's width, 10
// points apart. A position past the end of the list leaves its card empty and hidden.
class BuiltinLevelRow : public TableViewCell {
public:
    static constexpr float kHeight = 362.f;
    static constexpr float kGap = 10.f;
    static BuiltinLevelRow* create();

    // Shows positions `position` and `position` + 1 of `section`.
    void bind(BuiltinDataSource* source, int section, int position);
    LevelWidget2* getCard(int i) const { return cards_[size_t(i)]; }

protected:
    BuiltinLevelRow() = default;
    bool initRow();

private:
    std::array<LevelWidget2*, 2> cards_{};
};

} // namespace game
