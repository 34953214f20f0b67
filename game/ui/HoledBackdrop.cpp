/*
 * Draws a one-colour backdrop as rectangles around the areas that later draws cover opaquely. Each
 * `draw` rebuilds the hole list from two sources, the finder's rectangles and the resting card
 * faces below `panels_`, then subtracts the holes from its own box and sends what remains as one
 * batch of quads. The faces' bodies follow at once, drawn from here. The static `add...` helpers
 * are for finders: they turn sprites and panels into world rectangles and add nothing when full
 * coverage is in doubt, because a missing hole only costs overdraw while a wrong one leaves pixels
 * unpainted.
 */
#include "game/ui/HoledBackdrop.h"

#include "game/ui/UncoveredArea.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

// What every hole gives up on each side: a pixel on its edge, and one whose texture lookup reaches a texel
// beside the rectangle named (a sprite off the pixel grid), stays the backdrop's too.
constexpr float kEdgeMargin = 2.f;

// No turn or skew, and positive scale on both axes, so a rectangle stays a rectangle and its lower
// left corner stays the lower left.
bool upright(const eng::AffineTransform& t) {
    return t.b == 0.f && t.c == 0.f && t.a > 0.f && t.d > 0.f;
}

// Shared edges count as inside, and a window with infinite bounds admits every finite box.
bool inside(const Box& box, const Box& window) {
    return box.x0 >= window.x0 && box.x1 <= window.x1 && box.y0 >= window.y0 && box.y1 <= window.y1;
}

// The box a node's content covers at `toWorld`; false under a turn or a mirror.
bool worldBox(const eng::Node* node, const eng::AffineTransform& toWorld, Box& box) {
    if (!upright(toWorld))
        return false;
    const eng::Size size = node->getContentSize();
    const eng::Vec2 low = toWorld.apply({0.f, 0.f}), high = toWorld.apply({size.width, size.height});
    box = {low.x, low.y, high.x, high.y};
    return true;
}

} // namespace

HoledBackdrop* HoledBackdrop::create(eng::Color4B color, eng::Size size) {
    auto* backdrop = new HoledBackdrop();
    if (!backdrop->init()) {
        backdrop->release();
        return nullptr;
    }
    backdrop->color_ = color;
    backdrop->size_ = size;
    backdrop->setContentSize(size);
    backdrop->autorelease();
    return backdrop;
}

std::vector<eng::Rect> HoledBackdrop::subtract(const eng::Rect& area, const std::vector<eng::Rect>& holes) {
    std::vector<Box> boxes;
    boxes.reserve(holes.size());
    for (const eng::Rect& hole : holes)
        boxes.push_back({hole.minX(), hole.minY(), hole.maxX(), hole.maxY()});
    std::vector<eng::Rect> out;
    for (const Box& b : uncoveredArea({area.minX(), area.minY(), area.maxX(), area.maxY()}, boxes))
        out.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    return out;
}

void HoledBackdrop::addShowingRect(const eng::Node* node, const eng::Rect& local, std::vector<eng::Rect>& holes) {
    if (!node)
        return;
    // A node can be visible itself yet sit under a hidden ancestor; it then draws nothing and must
    // not leave a hole.
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible())
            return;
    if (node->getDisplayedOpacity() != 255)
        return;
    const eng::AffineTransform t = node->getNodeToWorldTransform();
    // Written as `!(x > 0)` so that a NaN scale is turned down as well.
    if (t.b != 0.f || t.c != 0.f || !(t.a > 0.f) || !(t.d > 0.f))
        return;
    eng::Rect world = t.applyToRect(local);
    // A 100 by 40 rectangle at (10, 10) becomes 96 by 36 at (12, 12). One that is 4 points or less
    // in either direction has no area left and is dropped.
    world = {world.minX() + kEdgeMargin, world.minY() + kEdgeMargin, world.size.width - 2 * kEdgeMargin,
             world.size.height - 2 * kEdgeMargin};
    if (!world.size.isEmpty())
        holes.push_back(world);
}

void HoledBackdrop::addOpaqueSprite(const eng::Sprite* sprite, std::vector<eng::Rect>& holes) {
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    // A trimmed frame or a content size unlike the frame's would leave part of the box undrawn.
    // Flips need no test here, since the mirrored whole fills the same box.
    if (!frame || !frame->isOpaque() || frame->isRotated() || !(frame->originalSize() == frame->rect().size) ||
        !(sprite->getContentSize() == frame->rect().size))
        return;
    const eng::Size size = sprite->getContentSize();
    addShowingRect(sprite, {0.f, 0.f, size.width, size.height}, holes);
}

void HoledBackdrop::addOpaqueRegion(const eng::Sprite* sprite, std::vector<eng::Rect>& holes,
                                   const std::vector<eng::Rect>& opaqueBands) {
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    // Flips matter here, unlike for a whole sprite: a mirrored part would land on the other side
    // of the box. Only the built-in textured program is accepted, as another could change the
    // alpha.
    if (!frame || frame->isRotated() || !(frame->originalSize() == frame->rect().size) ||
        !(sprite->getContentSize() == frame->rect().size) || sprite->isFlippedX() || sprite->isFlippedY() ||
        sprite->getProgram() != eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured))
        return;
    // Frame pixels from the top; the sprite's space runs up.
    const float height = frame->rect().size.height;
    // Turns the rectangle over: in a frame 100 high, pixels 10 to 30 from the top become local y
    // 70 with height 20.
    auto add = [&](const eng::Rect& pixels) {
        addShowingRect(sprite, {pixels.minX(), height - pixels.maxY(), pixels.size.width, pixels.size.height}, holes);
    };
    const eng::Rect& region = frame->opaqueRegion();
    const eng::Rect& stored = frame->rect();
    // The opaque region is measured in the same space as the frame's stored rectangle, so that
    // corner is subtracted first. The bands already count from the frame's top left.
    if (!region.size.isEmpty())
        add({region.minX() - stored.minX(), region.minY() - stored.minY(), region.size.width, region.size.height});
    for (const eng::Rect& band : opaqueBands)
        add(band);
}

void HoledBackdrop::addOpaqueSlices(const eng::Scale9Sprite* panel, std::vector<eng::Rect>& holes,
                                   const std::vector<eng::Rect>& opaqueBands) {
    const eng::SpriteFrame* frame = panel ? panel->getSpriteFrame() : nullptr;
    if (!frame || frame->isRotated() || panel->isFlippedX() || panel->isFlippedY())
        return;
    eng::Scale9Sprite::Grid grid;
    // Without a valid slice layout the pixels cannot be mapped, so the panel adds no holes.
    if (!eng::Scale9Sprite::layOut(frame->rect().size, panel->getCapInsets(), panel->getContentSize(), grid))
        return;
    // A rectangle of the frame's pixels through the slices into the node's points: each slice maps its
    // pixels linearly, so it lands on one rectangle, and every pixel inside it samples only its texels,
    // whichever slices draw it.
    const float height = panel->getContentSize().height;
    auto add = [&](const eng::Rect& pixels) {
        const auto place = eng::Scale9Sprite::place;
        // Maps a pixel edge from the source cuts to the drawn cuts. With cuts at 0, 10, 20, 30
        // drawn at 0, 10, 90, 100, pixel 5 stays at 5 and pixel 15, halfway through the middle
        // slice, lands at 50.
        const float x0 = place(pixels.minX(), grid.sx, grid.dx), x1 = place(pixels.maxX(), grid.sx, grid.dx);
        const float top = place(pixels.minY(), grid.sy, grid.dyFromTop);
        const float bottom = place(pixels.maxY(), grid.sy, grid.dyFromTop);
        addShowingRect(panel, {x0, height - bottom, x1 - x0, bottom - top}, holes);
    };
    const eng::Rect& region = frame->opaqueRegion();
    const eng::Rect& stored = frame->rect();
    if (region.size.width > 0.f)
        add({region.minX() - stored.minX(), region.minY() - stored.minY(), region.size.width, region.size.height});
    for (const eng::Rect& band : opaqueBands)
        add(band);
}

void HoledBackdrop::collectFaces(eng::Node* node, const eng::AffineTransform& toWorld, const Box& window) {
    if (!node->isVisible())
        return;
    if (auto* face = dynamic_cast<CardFace*>(node)) {
        CardFace::Body body;
        // Both rectangles of the body must lie within the window: the backdrop draws outside the
        // list's clip, so a body reaching past it would show where the list would have cut it off.
        if (face->restingBody(toWorld, body) && inside(body.across, window) && inside(body.along, window)) {
            // `faces_` and `bodies_` are filled in pairs; `draw` matches them by index.
            faces_.emplace_back(face);
            bodies_.push_back(body);
            holes_.push_back(body.across);
            holes_.push_back(body.along);
        }
    }
    for (const auto& child : node->getChildren())
        collectFaces(child.get(), toWorld * child->getNodeToParentTransform(), window);
}

void HoledBackdrop::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t) {
    // Runs ahead of the early returns, so faces taken up last frame are let go even when the
    // backdrop is now invisible or turned.
    for (const auto& face : faces_)
        face->forgetBody();
    faces_.clear();
    bodies_.clear();
    holes_.clear();
    const uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0)
        return;
    // The node's opacity scales the colour's own alpha: 255 at opacity 128 gives about 0.5. The
    // result is premultiplied to match the blend function below.
    const eng::Color4B color = eng::premultiplied(eng::Color4F(color_.r / 255.f, color_.g / 255.f, color_.b / 255.f,
                                                               color_.a / 255.f * opacity / 255.f));
    eng::DrawState state{0, eng::ShaderProgram::builtin(eng::ShaderProgram::kColor), {},
                         eng::BlendFunc::alphaPremultiplied()};
    state.opaque = color.a == 255;
    Box area;
    // `uncoveredArea` works on upright boxes only, so a turned backdrop gets no holes. No faces
    // have been collected by this point either.
    if (!upright(nodeToWorld) || !worldBox(this, nodeToWorld, area)) {
        // Turned: the whole backdrop, as it stands.
        const eng::Vec2 corners[4] = {{0.f, 0.f}, {size_.width, 0.f}, {0.f, size_.height}, {size_.width, size_.height}};
        eng::Vertex quad[4];
        for (int k = 0; k < 4; ++k) {
            const eng::Vec2 p = nodeToWorld.apply(corners[k]);
            quad[k] = {p.x, p.y, color, 0.f, 0.f};
        }
        renderer.addQuads(state, quad, 1);
        return;
    }
    // Holes are made only at full opacity; a fading backdrop is drawn whole.
    if (leavesOut_ && opacity == 255) {
        if (finder_) {
            found_.clear();
            finder_(found_);
            // The finder speaks of the scene's world; a visit may draw the scene elsewhere (tiles, a target),
            // moved or scaled.
            const eng::AffineTransform world = getNodeToWorldTransform();
            // When the transforms match exactly, the holes are copied as they are, which spares
            // them the rounding of an inverse.
            const bool same = nodeToWorld == world;
            // Undoes the scene's transform, then applies the visit's. If the scene stands at
            // identity and the visit draws at half scale, a hole from 100 to 200 becomes 50 to
            // 100.
            const eng::AffineTransform toVisit = same ? eng::AffineTransform() : nodeToWorld * world.inverted();
            for (const eng::Rect& hole : found_) {
                if (same) {
                    holes_.push_back({hole.minX(), hole.minY(), hole.maxX(), hole.maxY()});
                    continue;
                }
                const eng::Vec2 low = toVisit.apply({hole.minX(), hole.minY()});
                const eng::Vec2 high = toVisit.apply({hole.maxX(), hole.maxY()});
                // Sorted again, because a mirrored mapping swaps the corners and a box needs its
                // low edge first.
                holes_.push_back({std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x),
                                  std::max(low.y, high.y)});
            }
        }
        // Unmoved in its parent, the backdrop is drawn at its parent's transform, which the list, a child
        // of the same parent, is drawn under.
        Box window;
        const eng::AffineTransform panelsToWorld =
            panels_ ? nodeToWorld * panels_->getNodeToParentTransform() : eng::AffineTransform();
        // `panels_` is kept alive by its reference even after leaving the scene, so it must be
        // running and still share this parent before its faces are taken up.
        if (panels_ && panels_->isRunning() && panels_->getParent() == getParent() &&
            getNodeToParentTransform() == eng::AffineTransform() && worldBox(panels_.get(), panelsToWorld, window)) {
            // A list whose clip holds all the target clips nothing of what shows: faces reaching off the
            // screen count too.
            const eng::Rect* visible = renderer.visibleWorld();
            if (visible && window.x0 <= visible->minX() && window.y0 <= visible->minY() &&
                window.x1 >= visible->maxX() && window.y1 >= visible->maxY())
                window = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
            collectFaces(panels_.get(), panelsToWorld, window);
        }
    }
    // Without holes the backdrop is a single quad and the subtraction is skipped.
    const std::vector<Box> boxes = holes_.empty() ? std::vector<Box>{area} : uncoveredArea(area, holes_);
    quads_.clear();
    for (const Box& box : boxes) {
        // Lower left, lower right, upper left, upper right.
        quads_.push_back({box.x0, box.y0, color, 0.f, 0.f});
        quads_.push_back({box.x1, box.y0, color, 0.f, 0.f});
        quads_.push_back({box.x0, box.y1, color, 0.f, 0.f});
        quads_.push_back({box.x1, box.y1, color, 0.f, 0.f});
    }
    // Holes that cover the whole area leave no boxes, and then there is nothing to submit.
    if (!boxes.empty())
        renderer.addQuads(state, quads_.data(), int(boxes.size()));
    for (size_t i = 0; i < faces_.size(); ++i)
        faces_[i]->drawBody(renderer, bodies_[i]);
    // What the backdrop leaves out, the draws after it cover.
    if (!coversScreen_ || !state.opaque)
        return;
    // Tests the backdrop's full box, holes included, against the target. With no visible rectangle
    // given, it must stand untransformed and be at least as large as the design size.
    const eng::Rect* visible = renderer.visibleWorld();
    const bool holdsTarget =
        visible ? area.x0 <= visible->minX() && area.y0 <= visible->minY() && area.x1 >= visible->maxX() &&
                      area.y1 >= visible->maxY()
                : nodeToWorld == eng::AffineTransform::identity() && renderer.designSize().width <= size_.width &&
                      renderer.designSize().height <= size_.height;
    // Declared only when the whole target is held, since pixels outside the backdrop would
    // otherwise go without the clear they need.
    if (holdsTarget)
        renderer.declareSurfaceCovered();
}

} // namespace game
