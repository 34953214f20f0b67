// What a backdrop draws around its cards' faces: the boxes of an area outside a set of holes cover every
// point of the area that no hole covers exactly once, and nothing else.
#include "game/ui/CardFace.h"

#include <gtest/gtest.h>

#include <vector>

using game::CardFace;
using Box = CardFace::Box;

namespace {

bool holds(const Box& box, float x, float y) {
    return x > box.x0 && x < box.x1 && y > box.y0 && y < box.y1;
}

TEST(CardFaceUncovered, TheBoxesCoverWhatNoHoleCoversOnceAndNothingElse) {
    const Box area{0.f, 0.f, 40.f, 30.f};
    const struct {
        const char* what;
        std::vector<Box> holes;
        size_t mostBoxes;
    } cases[] = {
        {"no hole: the area itself", {}, 1},
        {"one hole inside", {{10.f, 10.f, 20.f, 20.f}}, 4},
        {"a plus of two crossing holes", {{5.f, 12.f, 35.f, 18.f}, {17.f, 3.f, 23.f, 27.f}}, 8},
        {"holes edge to edge along a row", {{5.f, 5.f, 15.f, 10.f}, {15.f, 5.f, 25.f, 10.f}}, 4},
        {"a hole reaching past the area", {{-10.f, 20.f, 50.f, 40.f}}, 1},
        {"a hole outside", {{50.f, 50.f, 60.f, 60.f}}, 1},
        {"the whole area a hole", {{0.f, 0.f, 40.f, 30.f}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Box> boxes = uncoveredArea(area, c.holes);
        EXPECT_LE(boxes.size(), c.mostBoxes); // bands of the same runs grow together
        for (float y = -4.75f; y < 34.f; y += 0.5f)
            for (float x = -4.75f; x < 44.f; x += 0.5f) {
                int inBoxes = 0;
                for (const Box& box : boxes)
                    inBoxes += holds(box, x, y);
                bool inHole = false;
                for (const Box& hole : c.holes)
                    inHole = inHole || holds(hole, x, y);
                const int expected = holds(area, x, y) && !inHole ? 1 : 0;
                ASSERT_EQ(inBoxes, expected) << "at " << x << ", " << y;
            }
    }
}

} // namespace
