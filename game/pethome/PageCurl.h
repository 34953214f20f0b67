#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class RenderTexture;
}

namespace game {

// A page of the photo book while it turns: a picture of the page drawn on a grid of kColumns x kRows cells
// that bends around a cone standing below the page's spine (its left edge), so the lower right corner
// lifts first and the page rolls over to the left. Progress 0 is the page flat, 1 the page turned over
// past its spine. The lifted parts are shaded by how far they lean away from the viewer.
class PageCurl : public eng::Node {
public:
    static constexpr int kColumns = 12;
    static constexpr int kRows = 16;

    // A picture of `page` (drawn at its own size, lower left at the origin) to bend.
    static PageCurl* create(eng::Node* page);

    void setProgress(float progress);
    float getProgress() const { return progress_; }
    // Where the grid point (column, row) lies now, in the page's points, with its lean (1 flat, less when
    // tilted) - for tests.
    eng::Vec2 getPoint(int column, int row) const;

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    PageCurl() = default;
    bool init(eng::Node* page);

private:
    struct Point {
        float x = 0.f, y = 0.f, depth = 0.f, shade = 1.f;
    };
    void bend();

    eng::RefPtr<eng::RenderTexture> picture_;
    std::vector<Point> points_;
    float progress_ = 0.f;
};

} // namespace game
