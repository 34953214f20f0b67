/*
 * Lays the packaged levels out as table rows and serves as the table's own data source. The static
 * functions define the shape of a section, and the data source overrides go through them, so row
 * counts, heights and cell kinds agree. cellAtIndex reuses a scrolled-off cell of the right kind
 * or creates one, then binds it to its section. The two forEach methods let the gallery reach the
 * cells on screen to animate them.
 */
#include "game/gallery/BuiltinGalleryView.h"

#include "game/big/BigEntry.h"
#include "game/gallery/BuiltinLevelRow.h"
#include "game/gallery/LevelWidget2.h"
#include "game/gallery/SectionHeader.h"
#include "game/library/BuiltinDataSource.h"
#include "game/ui/Screen.h"

namespace game {

BuiltinGalleryView* BuiltinGalleryView::create(eng::Size size, BuiltinDataSource* source) {
    auto* view = new BuiltinGalleryView();
    if (!view->initView(size, source)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool BuiltinGalleryView::initView(eng::Size size, BuiltinDataSource* source) {
    // The view hands itself over as data source before source_ is set; until then numOfSections
    // answers 0.
    if (!TableView::init(size, this))
        return false;
    source_ = source;
    setTopInset(kTopMargin);
    setBottomInset(getSafeBottom());
    return true;
}

bool BuiltinGalleryView::hasBigPuzzle(int section) {
    // A packaged big puzzle that cannot be played is left out of its section.
    return section >= 0 && section < BuiltinDataSource::kBigPuzzleCount && isBigPuzzleAvailable(section);
}

// One header and three level rows make 4, or 5 with a big puzzle.
int BuiltinGalleryView::rowCount(int section) {
    return 3 + 1 + (hasBigPuzzle(section) ? 1 : 0);
}

// Row 3 is the big puzzle only where the section has one; elsewhere it is the third level row.
BuiltinGalleryView::RowKind BuiltinGalleryView::rowKind(int section, int row) {
    if (row == 0)
        return RowKind::Header;
    if (row == 3 && hasBigPuzzle(section))
        return RowKind::BigPuzzle;
    return RowKind::Level;
}

float BuiltinGalleryView::rowHeight(int section, int row) {
    switch (rowKind(section, row)) {
    case RowKind::Header:
        return SectionHeader::kHeight;
    case RowKind::BigPuzzle:
        return getBigLevelCellHeight();
    case RowKind::Level:
        break;
    }
    return BuiltinLevelRow::kHeight;
}

// For level rows only. Rows 1, 2 and 3 start at positions 0, 2 and 4. With a big puzzle the third
// pair stands in row 4, where the formula would give 6, so that case is answered first.
int BuiltinGalleryView::firstPositionOfRow(int section, int row) {
    if (row == 4 && hasBigPuzzle(section))
        return 4;
    return 2 * row - 2;
}

// The inverse of firstPositionOfRow. Position 5 gives 5 / 2 + 1 = 3, moved to row 4 when a big
// puzzle takes row 3; position 3 gives row 2 either way.
int BuiltinGalleryView::rowOfPosition(int section, int position) {
    const int row = position / 2 + 1;
    return hasBigPuzzle(section) && row >= 3 ? row + 1 : row;
}

int BuiltinGalleryView::numOfSections() {
    return source_ ? source_->getSectionCount() : 0;
}

int BuiltinGalleryView::numOfCellsInSection(int section) {
    return rowCount(section);
}

float BuiltinGalleryView::heightOfCell(int section, int index) {
    return rowHeight(section, index);
}

TableViewCell* BuiltinGalleryView::cellAtIndex(int section, int index) {
    switch (rowKind(section, index)) {
    case RowKind::Header: {
        auto* header = dequeueCellOf<SectionHeader>();
        if (!header)
            header = SectionHeader::create();
        header->bind(source_.get(), section);
        return header;
    }
    case RowKind::BigPuzzle: {
        // The concrete class of a big-puzzle cell is not known here, so a predicate picks the
        // reusable one instead of dequeueCellOf.
        TableViewCell* cell = dequeueCell([](TableViewCell* c) { return isBigLevelCell(c); });
        if (!cell)
            cell = createBigLevelCell();
        // The big puzzle of a section that is opening keeps its lock until the gallery pops it off.
        bindBigLevelCell(cell, section,
                         source_->isSectionLocked(section) || source_->getUnlockingSection() == section);
        return cell;
    }
    case RowKind::Level:
        break;
    }
    auto* row = dequeueCellOf<BuiltinLevelRow>();
    if (!row)
        row = BuiltinLevelRow::create();
    row->bind(source_.get(), section, firstPositionOfRow(section, index));
    return row;
}

// Walks every row of every section. A row without a cell, a header or a big puzzle fails the cast
// and is skipped, and so is a card left without a level at the end of the list. The const_cast is
// needed because numOfSections is not const.
void BuiltinGalleryView::forEachVisibleCard(const std::function<void(LevelWidget2*)>& fn) const {
    for (int s = 0; s < const_cast<BuiltinGalleryView*>(this)->numOfSections(); ++s)
        for (int r = 0; r < rowCount(s); ++r)
            if (auto* row = dynamic_cast<BuiltinLevelRow*>(getCellAt(s, r)))
                for (int i = 0; i < 2; ++i)
                    if (row->getCard(i)->getLevel())
                        fn(row->getCard(i));
}

// Tests the cell for null before asking its kind, since rows out of view have none.
void BuiltinGalleryView::forEachVisibleBigCell(const std::function<void(int, TableViewCell*)>& fn) const {
    auto* self = const_cast<BuiltinGalleryView*>(this);
    for (int s = 0; s < self->numOfSections(); ++s)
        for (int r = 0; r < rowCount(s); ++r)
            if (TableViewCell* cell = self->getCellAt(s, r); cell && isBigLevelCell(cell))
                fn(s, cell);
}

} // namespace game
