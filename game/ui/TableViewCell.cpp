/*
 * Creates a plain table row held by the autorelease pool, or null when init fails.
 */
#include "game/ui/TableViewCell.h"

namespace game {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    if (!cell->init()) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

} // namespace game
