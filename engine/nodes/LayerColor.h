#pragma once

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace eng {

// A solid rectangle of colour filling its content size (the design area unless given). Its colour and
// opacity are the node's.
class LayerColor : public Node {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    LayerColor() = default;
    bool initWithColor(Color4B color, Size size);
    // Colours of the lower-left, lower-right, upper-left and upper-right corners, premultiplied.
    virtual void cornerColors(Color4B out[4]) const;

private:
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

// A rectangle shaded from a start colour to an end colour along a direction vector (the default (0, -1)
// runs from top to bottom). Each end has its own opacity, multiplied by the node's.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create(Color4B start, Color4B end, Vec2 direction = {0.f, -1.f});
    static LayerGradient* create(Color4B start, Color4B end, Vec2 direction, Size size);

    void setStartColor(Color4B color) { start_ = color; }
    void setEndColor(Color4B color) { end_ = color; }
    Color4B getStartColor() const { return start_; }
    Color4B getEndColor() const { return end_; }
    void setVector(Vec2 direction) { direction_ = direction; }
    Vec2 getVector() const { return direction_; }

protected:
    LayerGradient() = default;
    void cornerColors(Color4B out[4]) const override;

private:
    Color4B start_;
    Color4B end_;
    Vec2 direction_{0.f, -1.f};
};

} // namespace eng
