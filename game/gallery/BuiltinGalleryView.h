#pragma once

#include "game/ui/TableView.h"
#include "game/ui/TableViewDataSource.h"

#include "engine/base/RefPtr.h"

#include <functional>
#include <utility>

namespace game {

class BuiltinDataSource;

// The built-in gallery's table over the packaged levels: one table section per section of six. A section
// is a header row, three rows of two cards and, for the sections that have a big puzzle (the first
// seven), the big-puzzle row as row 3, which moves the last two levels to row 4.
class BuiltinGalleryView : public TableView, public TableViewDataSource {
public:
    enum class RowKind { Header, Level, BigPuzzle };

    static constexpr float kTopMargin = 72.f;

    static BuiltinGalleryView* create(eng::Size size, BuiltinDataSource* source);

    // The table's shape, also usable without a view.
    static bool hasBigPuzzle(int section);
    static int rowCount(int section);
    static RowKind rowKind(int section, int row);
    static float rowHeight(int section, int row);
    // The first of the two positions a level row shows.
    static int firstPositionOfRow(int section, int row);
    // The level row showing a position of a section.
    static int rowOfPosition(int section, int position);

    int numOfSections() override;
    int numOfCellsInSection(int section) override;
    float heightOfCell(int section, int index) override;
    TableViewCell* cellAtIndex(int section, int index) override;

    BuiltinDataSource* getSource() const { return source_.get(); }
    // Runs `fn` on every level card on screen.
    void forEachVisibleCard(const std::function<void(class LevelWidget2*)>& fn) const;
    // Every big-puzzle cell in view, with its section.
    void forEachVisibleBigCell(const std::function<void(int section, TableViewCell* cell)>& fn) const;

protected:
    BuiltinGalleryView() = default;
    bool initView(eng::Size size, BuiltinDataSource* source);

private:
    eng::RefPtr<BuiltinDataSource> source_;
};

} // namespace game
