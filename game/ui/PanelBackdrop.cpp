#include "game/ui/PanelBackdrop.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include <limits>

namespace game {

namespace {

using Box = CardFace::Box;

bool inside(const Box& box, const Box& window) {
    return box.x0 >= window.x0 && box.x1 <= window.x1 && box.y0 >= window.y0 && box.y1 <= window.y1;
}

// The box a node's content covers at `toWorld`; false under a turn or a mirror.
bool worldBox(const eng::Node* node, const eng::AffineTransform& toWorld, Box& box) {
    if (toWorld.b != 0.f || toWorld.c != 0.f || !(toWorld.a > 0.f) || !(toWorld.d > 0.f))
        return false;
    const eng::Size size = node->getContentSize();
    const eng::Vec2 low = toWorld.apply({0.f, 0.f}), high = toWorld.apply({size.width, size.height});
    box = {low.x, low.y, high.x, high.y};
    return true;
}

} // namespace

PanelBackdrop* PanelBackdrop::create(eng::Color4B color, eng::Size size, eng::Node* panels) {
    auto* backdrop = new PanelBackdrop();
    if (!backdrop->initWithColor(color, size)) {
        delete backdrop;
        return nullptr;
    }
    backdrop->panels_ = panels;
    backdrop->autorelease();
    return backdrop;
}

void PanelBackdrop::collect(eng::Node* node, const eng::AffineTransform& toWorld, const Box& window) {
    if (!node->isVisible())
        return;
    if (auto* face = dynamic_cast<CardFace*>(node)) {
        CardFace::Body body;
        if (face->restingBody(toWorld, body) && inside(body.across, window) && inside(body.along, window)) {
            faces_.emplace_back(face);
            bodies_.push_back(body);
            holes_.push_back(body.across);
            holes_.push_back(body.along);
        }
    }
    for (const auto& child : node->getChildren())
        collect(child.get(), toWorld * child->getNodeToParentTransform(), window);
}

void PanelBackdrop::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    for (const auto& face : faces_)
        face->forgetBody();
    faces_.clear();
    bodies_.clear();
    holes_.clear();
    // Unmoved in its parent, the backdrop is drawn at its parent's transform, which the list, a child of
    // the same parent, is drawn under.
    Box area, window;
    const eng::AffineTransform panelsToWorld =
        panels_ ? nodeToWorld * panels_->getNodeToParentTransform() : eng::AffineTransform();
    if (!leavesOut_ || getDisplayedOpacity() != 255 || !(getNodeToParentTransform() == eng::AffineTransform()) ||
        !panels_ || !panels_->isRunning() || panels_->getParent() != getParent() || !worldBox(this, nodeToWorld, area) ||
        !worldBox(panels_.get(), panelsToWorld, window)) {
        LayerColor::draw(renderer, nodeToWorld, flags);
        return;
    }
    // A list whose clip holds all the target shows clips nothing of what shows: faces reaching off
    // the screen count too.
    const eng::Rect* visible = renderer.visibleWorld();
    if (visible && window.x0 <= visible->minX() && window.y0 <= visible->minY() && window.x1 >= visible->maxX() &&
        window.y1 >= visible->maxY())
        window = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    collect(panels_.get(), panelsToWorld, window);
    const eng::Color4B color = eng::premultiplied(eng::Color4F(getDisplayedColor(), 1.f));
    const std::vector<Box> boxes = uncoveredArea(area, holes_);
    std::vector<eng::Vertex> quads;
    quads.reserve(boxes.size() * 4);
    for (const Box& box : boxes) {
        // Lower left, lower right, upper left, upper right.
        quads.push_back({box.x0, box.y0, color, 0.f, 0.f});
        quads.push_back({box.x1, box.y0, color, 0.f, 0.f});
        quads.push_back({box.x0, box.y1, color, 0.f, 0.f});
        quads.push_back({box.x1, box.y1, color, 0.f, 0.f});
    }
    eng::DrawState state{0, eng::ShaderProgram::builtin(eng::ShaderProgram::kColor), {},
                         eng::BlendFunc::alphaPremultiplied()};
    state.opaque = true;
    if (!boxes.empty())
        renderer.addQuads(state, quads.data(), int(boxes.size()));
    for (size_t i = 0; i < faces_.size(); ++i)
        faces_[i]->drawBody(renderer, bodies_[i]);
    // What the backdrop leaves out, the faces' middles (just drawn) and their rims' opaque bands (drawn
    // later in the frame) cover.
    if (visible)
        if (area.x0 <= visible->minX() && area.y0 <= visible->minY() && area.x1 >= visible->maxX() &&
            area.y1 >= visible->maxY())
            renderer.declareSurfaceCovered();
}

} // namespace game
