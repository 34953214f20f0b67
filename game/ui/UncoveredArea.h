#pragma once

#include <vector>

namespace eng {
struct Rect;
struct Vertex;
}

namespace game {

// An axis-aligned box in world points, by its edges (kept as edges so that shared edges meet exactly).
struct Box {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
};

// `area` less the union of `holes`, as boxes that do not overlap: cut into bands at the holes' edges,
// bottom up, each band into the runs no hole covers; a band whose runs are those of the band below grows
// that band's boxes instead of adding its own.
std::vector<Box> uncoveredArea(const Box& area, const std::vector<Box>& holes);

// Whether a quad's four vertices lie wholly outside `visible` (a target's world rectangle): such a quad
// draws nothing and can be left out.
bool quadOutside(const eng::Vertex* quad, const eng::Rect& visible);

} // namespace game
