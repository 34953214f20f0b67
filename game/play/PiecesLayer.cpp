/*
 * Gathers the quads of neighbouring pieces into run_ and hands them to the renderer in one call.
 * visit() walks the children in drawing order and flushes the run before each child that draws
 * itself, and once more at the end.
 */
#include "game/play/PiecesLayer.h"

#include "game/play/BasicShape.h"

namespace game {

PiecesLayer* PiecesLayer::create() {
    auto* layer = new PiecesLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void PiecesLayer::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                        uint32_t parentFlags) {
    if (!drawsRuns_) {
        Node::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    if (!isVisible())
        return;
    const eng::AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    // Runs are built from neighbours, so the children must be in their final order first.
    sortAllChildren();
    run_.clear();
    for (const auto& child : getChildren()) {
        auto* shape = dynamic_cast<BasicShape*>(child.get());
        if (shape && shape->appendOpaqueCells(toWorld, run_, runState_))
            continue;
        // The cells gathered so far lie beneath this child and have to be drawn before it.
        flush(renderer);
        child->visit(renderer, toWorld, parentFlags);
    }
    flush(renderer);
}

void PiecesLayer::flush(eng::Renderer& renderer) {
    if (run_.empty())
        return;
    // Four vertices make a quad: 12 gathered vertices are 3 cells.
    renderer.addQuads(runState_, run_.data(), int(run_.size() / 4));
    run_.clear();
}

} // namespace game
