/*
 * Splits a mask map into connected pieces by flood fill. All cells start in an ordered set of
 * unvisited ones; each group takes the first one left and grows until no neighbour of its colour
 * remains.
 */
#include "game/model/MaskGroups.h"

#include <algorithm>
#include <set>

namespace game {

std::vector<MaskGroup> groupMasks(const PieceMap& masks) {
    std::set<IVec2> unvisited;
    for (const auto& entry : masks)
        unvisited.insert(entry.first);

    std::vector<MaskGroup> groups;
    while (!unvisited.empty()) {
        IVec2 start = *unvisited.begin();
        unvisited.erase(unvisited.begin());
        MaskGroup group{masks.at(start), {start}};
        // Flood over the eight neighbours with the same mask colour.
        for (size_t next = 0; next < group.cells.size(); ++next) {
            IVec2 cell = group.cells[next];
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    IVec2 n = cell + IVec2(dx, dy);
                    auto it = masks.find(n);
                    // The erase succeeds only once per cell, so a cell reached from several
                    // neighbours joins the group a single time.
                    if (it != masks.end() && it->second == group.mask && unvisited.erase(n))
                        group.cells.push_back(n);
                }
            }
        }
        std::sort(group.cells.begin(), group.cells.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace game
