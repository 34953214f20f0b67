#pragma once

#include "engine/ui/Widget.h"

namespace game {

// One row of a TableView. The table places it by its centre and remembers where it belongs; a cell that
// scrolls out of view goes to the table's off-screen list, from which the data source may take it again
// (TableView::dequeueCell) instead of building a new one. Touch is off unless a subclass turns it on.
class TableViewCell : public eng::Widget {
public:
    static TableViewCell* create();

    int getSection() const { return section_; }
    int getIndex() const { return index_; }
    void setIndexPath(int section, int index) {
        section_ = section;
        index_ = index;
    }

protected:
    TableViewCell() = default;

private:
    int section_ = -1;
    int index_ = -1;
};

} // namespace game
