#pragma once

namespace game {

class TableViewCell;

// What a TableView shows: sections of cells, each with its own height. The table asks for a cell only
// when it comes into view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numOfSections() = 0;
    virtual int numOfCellsInSection(int section) = 0;
    virtual float heightOfCell(int section, int index) = 0;
    // A new (autoreleased) or dequeued cell for that place; null leaves the place empty.
    virtual TableViewCell* cellAtIndex(int section, int index) = 0;
};

} // namespace game
