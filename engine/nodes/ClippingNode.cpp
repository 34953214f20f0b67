/*
 * Limits the drawing of a node's children to where a separate stencil node draws, or to where it
 * does not. A visit goes straight to the children when there is no stencil or when the stencil
 * hides nothing; otherwise it draws the stencil first and then the children against it. The
 * stencil is not one of the children, so the enter and exit calls and the visit are passed on to
 * it by hand.
 */
#include "engine/nodes/ClippingNode.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

#include <cmath>

namespace eng {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil_ && stencil_->isRunning())
        stencil_->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    // Setting the same stencil again must not send it through an exit and a new enter.
    if (stencil_.get() == stencil)
        return;
    // The old stencil leaves before the assignment, which may drop the last reference to it.
    if (stencil_ && stencil_->isRunning())
        stencil_->onExit();
    stencil_ = stencil;
    // On a running node the onEnter passed on below has already gone by, so the new stencil gets
    // its calls here.
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!isVisible())
        return;
    if (!stencil_) {
        // Nothing marks the stencil: a normal node shows everything, an inverted one too.
        Node::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
    // An inverted clip never takes this way out: a stencil covering the target would then hide
    // everything.
    if (!inverted_ && stencilCoversTarget(renderer, nodeToWorld)) {
        Node::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    renderer.beginClip(inverted_);
    renderer.setStencilAlphaThreshold(alphaThreshold_);
    // The dirty flag is forced because parentFlags does not say whether this node itself moved,
    // and the stencil's place depends on that.
    stencil_->visit(renderer, nodeToWorld, parentFlags | kFlagTransformDirty);
    // Back to 1 before the children are drawn, so the threshold applies to the stencil alone.
    renderer.setStencilAlphaThreshold(1.f);
    renderer.endClipStencil();
    Node::visit(renderer, parentToWorld, parentFlags);
    renderer.endClip();
}

bool ClippingNode::stencilCoversTarget(const Renderer& renderer, const AffineTransform& nodeToWorld) const {
    const auto* sprite = dynamic_cast<const Sprite*>(stencil_.get());
    const Rect* world = renderer.visibleWorld();
    // Faded, its pixels would be less opaque than the frame's.
    if (!sprite || !world || !sprite->isVisible() || sprite->getDisplayedOpacity() != 255)
        return false;
    const SpriteFrame* frame = sprite->getSpriteFrame();
    const Texture* texture = frame ? frame->texture() : nullptr;
    // Within the region even a linear sample reads opaque texels only, so every pixel there passes any
    // alpha threshold.
    const Rect region = frame ? frame->opaqueRegion() : Rect();
    if (!texture || region.size.width <= 0.f || region.size.height <= 0.f)
        return false;
    Vertex q[4];
    sprite->quadVertices(nodeToWorld * sprite->getNodeToParentTransform(), q);
    // World points as an affine function of the texture coordinate, from three corners.
    const double du1 = q[1].u - q[0].u, dv1 = q[1].v - q[0].v, du2 = q[2].u - q[0].u, dv2 = q[2].v - q[0].v;
    // Zero when the texture coordinates span no area; the mapping below divides by it.
    const double det = du1 * dv2 - du2 * dv1;
    if (std::abs(det) < 1e-12)
        return false;
    // Solves (du, dv) as alpha times the first edge plus beta times the second. With corners at
    // (0,0), (1,0), (0,1) and a 100 by 100 texture, texel (25, 50) gives alpha 0.25 and beta 0.5.
    auto toWorld = [&](double s, double t) {
        const double du = s / texture->pixelsWide() - q[0].u, dv = t / texture->pixelsHigh() - q[0].v;
        const double alpha = (du * dv2 - du2 * dv) / det, beta = (du1 * dv - du * dv1) / det;
        return Vec2{float(q[0].x + alpha * (q[1].x - q[0].x) + beta * (q[2].x - q[0].x)),
                    float(q[0].y + alpha * (q[1].y - q[0].y) + beta * (q[2].y - q[0].y))};
    };
    // The region drawn: a parallelogram from `origin` along `e1` and `e2`.
    const Vec2 origin = toWorld(region.minX(), region.minY());
    const Vec2 a = toWorld(region.maxX(), region.minY()), b = toWorld(region.minX(), region.maxY());
    const double e1x = a.x - origin.x, e1y = a.y - origin.y, e2x = b.x - origin.x, e2y = b.y - origin.y;
    const double area = e1x * e2y - e1y * e2x;
    if (std::abs(area) < 1e-6)
        return false;
    // A parallelogram is convex, so it holds the whole rectangle once it holds the four corners.
    for (const Vec2 corner : {Vec2{world->minX(), world->minY()}, Vec2{world->maxX(), world->minY()},
                              Vec2{world->minX(), world->maxY()}, Vec2{world->maxX(), world->maxY()}}) {
        const double px = corner.x - origin.x, py = corner.y - origin.y;
        // The corner in units of e1 and e2. With origin (-10,-10), e1 (200,0) and e2 (0,100),
        // corner (90,40) gives 0.5 and 0.5, while (240,40) gives x = 1.25 and fails.
        const double x = (px * e2y - py * e2x) / area, y = (e1x * py - e1y * px) / area;
        if (x < 0.0 || x > 1.0 || y < 0.0 || y > 1.0)
            return false;
    }
    return true;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_)
        stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_)
        stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Exit calls reach the stencil before the node, the reverse of the enter calls.
    if (stencil_)
        stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_)
        stencil_->onExit();
    Node::onExit();
}

} // namespace eng
