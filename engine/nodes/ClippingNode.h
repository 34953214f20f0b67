#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

// Shows its children only where its stencil node draws (or, inverted, only where it does not). The stencil
// is any node, drawn into the stencil buffer with the clipping node's transform and never shown; with an
// alpha threshold below 1, only its pixels more opaque than the threshold count. Clipping nodes nest: a
// clipped child of a clipped node shows only inside both. A normal clip whose stencil is a sprite whose
// opaque pixels cover the whole target takes nothing away: its children are drawn without the stencil
// (the same pixels, without the stencil's pass, and the renderer sees what they hide).
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    // 1 (the default) counts every drawn pixel of the stencil.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;

    // The stencil runs its actions while the clipping node is on screen.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

private:
    // Whether the stencil is a sprite whose opaque region, drawn with `nodeToWorld`, holds the whole
    // rectangle the renderer's target shows.
    bool stencilCoversTarget(const Renderer& renderer, const AffineTransform& nodeToWorld) const;

    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.f;
    bool inverted_ = false;
};

} // namespace eng
