#include "engine/nodes/ClippingNode.h"

#include "engine/render/Renderer.h"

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
    if (stencil_.get() == stencil)
        return;
    if (stencil_ && stencil_->isRunning())
        stencil_->onExit();
    stencil_ = stencil;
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
    renderer.beginClip(inverted_);
    renderer.setStencilAlphaThreshold(alphaThreshold_);
    stencil_->visit(renderer, nodeToWorld, parentFlags | kFlagTransformDirty);
    renderer.setStencilAlphaThreshold(1.f);
    renderer.endClipStencil();
    Node::visit(renderer, parentToWorld, parentFlags);
    renderer.endClip();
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
