/*
 * Builds a gallery row with two cards once, then rebinds those same cards each time the table
 * reuses the row.
 */
#include "game/gallery/BuiltinLevelRow.h"

#include "game/gallery/LevelWidget2.h"
#include "game/library/BuiltinDataSource.h"
#include "game/ui/Screen.h"

namespace game {

BuiltinLevelRow* BuiltinLevelRow::create() {
    auto* row = new BuiltinLevelRow();
    if (!row->initRow()) {
        row->release();
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool BuiltinLevelRow::initRow() {
    if (!TableViewCell::init())
        return false;
    const float width = getScreenSize().width;
    setContentSize({width, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    // The card centres stand half a step either side of the middle, which leaves kGap between the
    // cards, 5 points on each side of the centre line.
    const float step = LevelWidget2::kWidth + kGap;
    for (int i = 0; i < 2; ++i) {
        LevelWidget2* card = LevelWidget2::create();
        if (!card)
            return false;
        card->setPosition(width / 2 + (i == 0 ? -step / 2 : step / 2), kHeight / 2);
        addChild(card);
        cards_[size_t(i)] = card;
    }
    return true;
}

// Both cards are written on every bind, even with null, because a reused row still holds its
// former levels. forEachVisibleCard relies on that null to skip an empty card.
void BuiltinLevelRow::bind(BuiltinDataSource* source, int section, int position) {
    for (int i = 0; i < 2; ++i) {
        LevelData* level = source ? source->getLevel(section, position + i) : nullptr;
        cards_[size_t(i)]->setLevel(level);
        cards_[size_t(i)]->setVisible(level != nullptr);
    }
}

} // namespace game
