// A backdrop less its holes: rectangles inside the area that overlap neither each other nor a hole and,
// with the holes, fill the area.
#include "game/ui/HoledBackdrop.h"

#include <gtest/gtest.h>

using game::HoledBackdrop;

namespace {

// Whether point p (a sample of a fine grid) lies inside r, edges excluded on the upper sides as a
// rasteriser's pixel ownership does.
bool inside(const eng::Rect& r, float x, float y) {
    return x >= r.minX() && x < r.maxX() && y >= r.minY() && y < r.maxY();
}

TEST(HoledBackdrop, LeavesOutExactlyTheHolesOfItsArea) {
    const eng::Rect area{0.f, 0.f, 100.f, 80.f};
    const struct {
        const char* what;
        std::vector<eng::Rect> holes;
    } cases[] = {
        {"no hole", {}},
        {"one hole inside", {{10.f, 20.f, 30.f, 15.f}}},
        {"a hole over the whole area", {{-5.f, -5.f, 200.f, 200.f}}},
        {"a hole reaching out of the area", {{80.f, 60.f, 50.f, 50.f}}},
        {"overlapping holes (a card's tall and wide body)", {{14.f, 8.f, 72.f, 60.f}, {4.f, 18.f, 92.f, 40.f}}},
        {"two holes side by side in one band", {{10.f, 10.f, 10.f, 10.f}, {40.f, 10.f, 10.f, 10.f}}},
        {"touching holes", {{10.f, 10.f, 10.f, 10.f}, {20.f, 10.f, 10.f, 10.f}, {10.f, 20.f, 20.f, 5.f}}},
        {"an empty hole", {{30.f, 30.f, 0.f, 10.f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<eng::Rect> rects = HoledBackdrop::subtract(area, c.holes);
        for (const eng::Rect& r : rects) {
            EXPECT_GT(r.size.width, 0.f);
            EXPECT_GT(r.size.height, 0.f);
        }
        // Every sample point: in exactly one rectangle where no hole is, in none where one is.
        int wrong = 0;
        for (float y = area.minY() + 0.25f; y < area.maxY(); y += 0.5f)
            for (float x = area.minX() + 0.25f; x < area.maxX(); x += 0.5f) {
                bool holed = false;
                for (const eng::Rect& hole : c.holes)
                    holed = holed || inside(hole, x, y);
                int covering = 0;
                for (const eng::Rect& r : rects)
                    covering += inside(r, x, y) ? 1 : 0;
                wrong += covering != (holed ? 0 : 1);
            }
        EXPECT_EQ(wrong, 0);
    }
    // Rows the holes leave alike are one band: a single hole gives four rectangles at most.
    EXPECT_LE(HoledBackdrop::subtract(area, {{10.f, 20.f, 30.f, 15.f}}).size(), 4u);
}

} // namespace
