#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <vector>

namespace game {

// The board's layer of placed pieces. It draws the cells of consecutive pieces that show only opaque
// cells (no selection glow) as one run of quads, so that they go without blending even right after a
// see-through drawing of the same sheet (a landing hint); a piece with its glow, and anything else in
// the layer, is drawn as a node of its own between the runs. The order of everything drawn stays as
// it was, so the pixels do too.
class PiecesLayer : public eng::Node {
public:
    static PiecesLayer* create();

    // Visits the children with this node's parent's flags: the layer itself is never moved in its board.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;

    // Off, each child is visited as a plain node would visit it (a comparison drawing).
    void setDrawsRuns(bool runs) { drawsRuns_ = runs; }

protected:
    PiecesLayer() = default;

private:
    void flush(eng::Renderer& renderer);

    std::vector<eng::Vertex> run_; // this frame's run of cells, four corners each
    eng::DrawState runState_;
    bool drawsRuns_ = true;
};

} // namespace game
