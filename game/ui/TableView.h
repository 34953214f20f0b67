#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/ScrollView.h"
#include "game/ui/TableViewCell.h"
#include "game/ui/TableViewDataSource.h"

#include <functional>
#include <map>
#include <vector>

namespace game {

// A vertical list of sectioned cells of varying height that bounces at its ends. Only the cells in view
// exist on screen: scrolling asks the data source for the cells that come into view and moves those
// that leave it to an off-screen list for reuse. Cells are centred horizontally; the first cell of the
// first section is at the top, below the top inset.
class TableView : public eng::ScrollView {
public:
    static TableView* create(eng::Size size, TableViewDataSource* dataSource = nullptr);

    // Not owned: the source outlives the table or is cleared first.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Space above the first and below the last cell (applied by the next reloadData).
    void setTopInset(float inset) { topInset_ = inset; }
    void setBottomInset(float inset) { bottomInset_ = inset; }

    // Asks the data source for everything again. The scroll position is kept once the table has shown
    // content; the first load starts at the top.
    void reloadData();
    // The cell at that place while it is on screen, or null.
    TableViewCell* getCellAt(int section, int index) const;
    // A cell from the off-screen list (removed from it), or null when there is none.
    TableViewCell* dequeueCell();
    // The newest off-screen cell that `accepts` takes (removed from the list), or null: for tables whose
    // rows are of several kinds.
    TableViewCell* dequeueCell(const std::function<bool(TableViewCell*)>& accepts);
    template <typename T>
    T* dequeueCellOf() {
        return static_cast<T*>(dequeueCell([](TableViewCell* cell) { return dynamic_cast<T*>(cell) != nullptr; }));
    }

    // At once: the cell's top edge at the view's top, or its bottom edge at the view's bottom (as far as
    // the list allows).
    void jumpToItem(int section, int index);
    void jumpToItemBottom(int section, int index);
    // Over `seconds`: as little as brings the whole cell into view (its top or bottom edge against the
    // view's), or its top edge at the view's top.
    void scrollToItem(int section, int index, float seconds = 0.3f);
    void scrollToItemTop(int section, int index, float seconds = 0.3f);

    // The flat index of a place (cells counted through the sections), or -1 outside the list.
    int flatIndex(int section, int index) const;
    int getCellCount() const { return int(cellTops_.size()); }

    void moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) override;
    void update(float dt) override;

protected:
    TableView() = default;
    bool init(eng::Size size, TableViewDataSource* dataSource);

private:
    // Fills the section ends, cell tops and heights; returns the content height.
    float computePositions();
    // Creates the cells that came into view and retires those that left it.
    void updateVisibleCells();
    void retire(std::map<int, eng::RefPtr<TableViewCell>>::iterator it);
    std::pair<int, int> indexPathOf(int flat) const;
    float cellBottom(int flat) const { return cellTops_[flat] - cellHeights_[flat]; }
    // The container's y at which the cell's top (or bottom) lies against the view's top (or bottom).
    float containerYForTop(int flat) const;
    float containerYForBottom(int flat) const;

    TableViewDataSource* dataSource_ = nullptr;
    float topInset_ = 0.f;
    float bottomInset_ = 0.f;
    // Running cell count at the end of each section.
    std::vector<int> sectionEnds_;
    // The top edge of every cell in the container, and its height.
    std::vector<float> cellTops_;
    std::vector<float> cellHeights_;
    std::map<int, eng::RefPtr<TableViewCell>> visibleCells_;
    std::vector<eng::RefPtr<TableViewCell>> offscreenCells_;
    bool loaded_ = false;
    // The container position the visible cells were last chosen for.
    float laidOutY_ = 0.f;
};

} // namespace game
