/*
 * Lays out a sectioned vertical list and keeps cells only for the rows in view. reloadData turns
 * the data source's counts and heights into flat arrays of cell tops and heights and sizes the
 * container. updateVisibleCells then compares those arrays with the container's position, retires
 * cells that left the view and fetches those that came in; moves, item jumps and the frame update
 * lead back to that step. Coordinates grow upwards, so the first cell has the highest top.
 * Positions stay as computed until the next reloadData, so a changed list needs that call.
 */
#include "game/ui/TableView.h"

#include <algorithm>

namespace game {

TableView* TableView::create(eng::Size size, TableViewDataSource* dataSource) {
    auto* table = new TableView();
    if (!table->init(size, dataSource)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    return table;
}

bool TableView::init(eng::Size size, TableViewDataSource* dataSource) {
    if (!ScrollView::init())
        return false;
    setDirection(Direction::kVertical);
    setBounceEnabled(true);
    setContentSize(size);
    dataSource_ = dataSource;
    return true;
}

void TableView::reloadData() {
    // Flat indices may mean other rows after the reload, so no shown cell is kept under its old
    // one; retired cells are ready for the source to dequeue.
    while (!visibleCells_.empty())
        retire(visibleCells_.begin());
    float contentHeight = computePositions();
    // The container keeps the distance of its top from the view's top; a first load starts at the top.
    setInnerContainerSize({getContentSize().width, contentHeight});
    if (!loaded_)
        jumpToTop();
    loaded_ = true;
    updateVisibleCells();
}

// Offsets are summed downwards from the top inset, then flipped once the content height is known.
// With a view 100 high, insets of 20 above and 10 below, and heights 100 and 50, the content is
// 180 high, the tops are 160 and 60, and the bottoms 60 and 10.
float TableView::computePositions() {
    sectionEnds_.clear();
    cellTops_.clear();
    cellHeights_.clear();
    float offset = topInset_;
    int total = 0;
    int sections = dataSource_ ? dataSource_->numOfSections() : 0;
    for (int section = 0; section < sections; ++section) {
        int cells = std::max(0, dataSource_->numOfCellsInSection(section));
        total += cells;
        sectionEnds_.push_back(total);
        for (int index = 0; index < cells; ++index) {
            // No negative heights: the scans in updateVisibleCells need tops and bottoms that
            // never rise with the index.
            float height = std::max(0.f, dataSource_->heightOfCell(section, index));
            cellTops_.push_back(offset);
            cellHeights_.push_back(height);
            offset += height;
        }
    }
    // Content is at least as high as the view, so a short list sits at the top.
    float contentHeight = std::max(getContentSize().height, offset + bottomInset_);
    for (float& top : cellTops_)
        top = contentHeight - top;
    return contentHeight;
}

std::pair<int, int> TableView::indexPathOf(int flat) const {
    // The first end greater than `flat` marks its section, which passes over empty sections: with
    // ends 3, 3, 5, flat 3 gives section 2, index 0.
    auto end = std::upper_bound(sectionEnds_.begin(), sectionEnds_.end(), flat);
    int section = int(end - sectionEnds_.begin());
    int first = section == 0 ? 0 : sectionEnds_[section - 1];
    return {section, flat - first};
}

int TableView::flatIndex(int section, int index) const {
    if (section < 0 || section >= int(sectionEnds_.size()) || index < 0)
        return -1;
    int first = section == 0 ? 0 : sectionEnds_[section - 1];
    return first + index < sectionEnds_[section] ? first + index : -1;
}

void TableView::retire(std::map<int, eng::RefPtr<TableViewCell>>::iterator it) {
    // This reference keeps the cell alive once the map and the parent have let go of it.
    eng::RefPtr<TableViewCell> cell = it->second;
    visibleCells_.erase(it);
    cell->removeFromParent();
    offscreenCells_.push_back(cell);
}

TableViewCell* TableView::dequeueCell() {
    if (offscreenCells_.empty())
        return nullptr;
    // The list's reference passes to the autorelease pool, as for a new cell.
    TableViewCell* cell = offscreenCells_.back().get();
    // Retained before the list lets go, which might otherwise drop the last reference.
    cell->retain();
    offscreenCells_.pop_back();
    cell->autorelease();
    return cell;
}

TableViewCell* TableView::dequeueCell(const std::function<bool(TableViewCell*)>& accepts) {
    for (auto it = offscreenCells_.rbegin(); it != offscreenCells_.rend(); ++it) {
        if (!accepts(it->get()))
            continue;
        TableViewCell* cell = it->get();
        cell->retain();
        // A reverse iterator's base() is one element further on, so the base of the next one is
        // the element `it` stands at.
        offscreenCells_.erase(std::next(it).base());
        cell->autorelease();
        return cell;
    }
    return nullptr;
}

void TableView::updateVisibleCells() {
    // Recorded before any early return, so that update does not come back here each frame for the
    // same position.
    laidOutY_ = getInnerContainerPosition().y;
    if (cellTops_.empty())
        return;
    // The visible band in container coordinates.
    float viewBottom = -laidOutY_;
    // With the container at y = -80 and a view 100 high, the band runs from 80 to 180.
    float viewTop = viewBottom + getContentSize().height;
    // Tops fall with the index: the first visible cell is the first whose bottom lies below the view's
    // top, the last the last whose top lies above the view's bottom.
    int count = getCellCount();
    int first = 0;
    while (first < count && cellBottom(first) >= viewTop)
        ++first;
    // A cell that only touches an edge counts as out of view. If none is in view, `last` ends
    // below `first` and every shown cell is retired.
    int last = count - 1;
    while (last >= first && cellTops_[last] <= viewBottom)
        --last;
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        // Taken first, since retire erases `it` from the map.
        auto next = std::next(it);
        if (it->first < first || it->first > last)
            retire(it);
        it = next;
    }
    if (!dataSource_)
        return;
    float width = getContentSize().width;
    for (int flat = first; flat <= last; ++flat) {
        if (visibleCells_.count(flat))
            continue;
        auto [section, index] = indexPathOf(flat);
        eng::RefPtr<TableViewCell> cell = dataSource_->cellAtIndex(section, index);
        if (!cell)
            continue;
        // The source may have handed back a cell still on the off-screen list.
        offscreenCells_.erase(std::remove(offscreenCells_.begin(), offscreenCells_.end(), cell),
                              offscreenCells_.end());
        cell->setIndexPath(section, index);
        // A cell that already has a height keeps its size; its centre is still placed by the
        // height the source reported.
        if (cell->getContentSize().height <= 0.f)
            cell->setContentSize({width, cellHeights_[flat]});
        cell->setAnchorPoint({0.5f, 0.5f});
        cell->setPosition(width * 0.5f, cellTops_[flat] - cellHeights_[flat] * 0.5f);
        if (cell->getParent() != getInnerContainer()) {
            cell->removeFromParent();
            getInnerContainer()->addChild(cell.get());
        }
        visibleCells_[flat] = cell;
    }
}

TableViewCell* TableView::getCellAt(int section, int index) const {
    auto it = visibleCells_.find(flatIndex(section, index));
    return it == visibleCells_.end() ? nullptr : it->second.get();
}

float TableView::containerYForTop(int flat) const {
    return getContentSize().height - cellTops_[flat];
}

float TableView::containerYForBottom(int flat) const {
    return -cellBottom(flat);
}

void TableView::jumpToItem(int section, int index) {
    int flat = flatIndex(section, index);
    if (flat < 0)
        return;
    jumpToInnerContainerPosition({0.f, containerYForTop(flat)});
    updateVisibleCells();
}

void TableView::jumpToItemBottom(int section, int index) {
    int flat = flatIndex(section, index);
    if (flat < 0)
        return;
    jumpToInnerContainerPosition({0.f, containerYForBottom(flat)});
    updateVisibleCells();
}

void TableView::scrollToItem(int section, int index, float seconds) {
    int flat = flatIndex(section, index);
    if (flat < 0)
        return;
    float y = getInnerContainerPosition().y;
    // Above the view: bring its top down to the view's top; below: its bottom up to the view's bottom.
    float topAligned = containerYForTop(flat);
    float bottomAligned = containerYForBottom(flat);
    // The container's y falls as the view moves up the list. A cell with top 60 and height 50 in a
    // view 100 high is top-aligned at 40 and bottom-aligned at -10: from -80 the target is -10,
    // and from 20 nothing moves.
    float target = y > topAligned ? topAligned : y < bottomAligned ? bottomAligned : y;
    scrollToInnerContainerPosition(clampContainerPosition({0.f, target}), seconds);
}

void TableView::scrollToItemTop(int section, int index, float seconds) {
    int flat = flatIndex(section, index);
    if (flat < 0)
        return;
    scrollToInnerContainerPosition(clampContainerPosition({0.f, containerYForTop(flat)}), seconds);
}

void TableView::moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) {
    ScrollView::moveInnerContainer(delta, reachedBoundary);
    updateVisibleCells();
}

void TableView::update(float dt) {
    ScrollView::update(dt);
    // Jumps of the scroll view itself move the container without telling.
    if (loaded_ && getInnerContainerPosition().y != laidOutY_)
        updateVisibleCells();
}

} // namespace game
