#include "game/play/BasicShapeDrawer.h"

#include "game/model/Random.h"
#include "game/play/BasicGame.h"
#include "game/play/BasicShape.h"

#include "game/play/CutOutNode.h"

#include "engine/nodes/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace game {
namespace {

constexpr uint32_t kBackgroundColor = 0xFFE9EDF2;
constexpr uint32_t kTrackColor = 0xFFA8C1E1;

} // namespace

// The tray's opaque panel, drawn around the pieces lying on it: where a piece's opaque cells cover it (the
// largest block of them, in whole pixels), the panel is left out, since the piece is drawn over it later
// in the frame. The panel is one colour, so its parts with edges on whole pixels draw its pixels exactly.
class TrayPanel : public eng::LayerColor {
public:
    static TrayPanel* create(eng::Color4B color, eng::Size size) {
        auto* panel = new TrayPanel();
        if (!panel->initWithColor(color, size)) {
            panel->release();
            return nullptr;
        }
        panel->autorelease();
        return panel;
    }

    void setDrawer(BasicShapeDrawer* drawer) { drawer_ = drawer; }
    void setCutsHoles(bool cut) { cutsHoles_ = cut; }

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override {
        if (!cutsHoles_ || !drawer_ || !findHoles(renderer, nodeToWorld)) {
            LayerColor::draw(renderer, nodeToWorld, flags);
            return;
        }
        const eng::RenderTargetInfo& screen = renderer.screenTarget();
        const eng::Rect& world = screen.world;
        const float sx = float(screen.viewportWidth) / world.size.width;
        const float sy = float(screen.viewportHeight) / world.size.height;
        const eng::Size size = getContentSize();
        const eng::Vec2 p0 = nodeToWorld.apply({0.f, 0.f}), p1 = nodeToWorld.apply({size.width, size.height});
        // The panel's pixels, reaching one past its edges so that every pixel it touches is in a band; the
        // bands' outer edges are then the panel's own.
        const CutOutNode::PixelRect area{
            int(std::floor(screen.viewportX + (p0.x - world.minX()) * sx)) - 1,
            int(std::floor(screen.viewportY + (p0.y - world.minY()) * sy)) - 1,
            int(std::ceil(screen.viewportX + (p1.x - world.minX()) * sx)) + 1,
            int(std::ceil(screen.viewportY + (p1.y - world.minY()) * sy)) + 1};
        // Holes stay within the pixels whose centres the panel covers, so that a band's edge at a hole
        // never reaches a pixel beyond the panel.
        const float px0 = screen.viewportX + (p0.x - world.minX()) * sx, px1 = screen.viewportX + (p1.x - world.minX()) * sx;
        const float py0 = screen.viewportY + (p0.y - world.minY()) * sy, py1 = screen.viewportY + (p1.y - world.minY()) * sy;
        const CutOutNode::PixelRect inside{int(std::ceil(px0 - 0.5f)), int(std::ceil(py0 - 0.5f)),
                                           int(std::ceil(px1 - 0.5f)), int(std::ceil(py1 - 0.5f))};
        for (CutOutNode::PixelRect& h : holes_)
            h = {std::max(h.x0, inside.x0), std::max(h.y0, inside.y0), std::min(h.x1, inside.x1),
                 std::min(h.y1, inside.y1)};
        auto worldX = [&](int px) {
            return px == area.x0 ? p0.x : px == area.x1 ? p1.x : world.minX() + float(px - screen.viewportX) / sx;
        };
        auto worldY = [&](int py) {
            return py == area.y0 ? p0.y : py == area.y1 ? p1.y : world.minY() + float(py - screen.viewportY) / sy;
        };
        Color4B colors[4];
        cornerColors(colors);
        quads_.clear();
        for (const CutOutNode::PixelRect& band : CutOutNode::bands(area, holes_)) {
            const float x0 = worldX(band.x0), x1 = worldX(band.x1), y0 = worldY(band.y0), y1 = worldY(band.y1);
            quads_.push_back({x0, y0, colors[0], 0.f, 0.f});
            quads_.push_back({x1, y0, colors[1], 0.f, 0.f});
            quads_.push_back({x0, y1, colors[2], 0.f, 0.f});
            quads_.push_back({x1, y1, colors[3], 0.f, 0.f});
        }
        if (quads_.empty())
            return;
        renderer.addQuads({0, eng::ShaderProgram::builtin(eng::ShaderProgram::kColor), {},
                           eng::BlendFunc::alphaPremultiplied(), true},
                          quads_.data(), int(quads_.size() / 4));
    }

private:
    using Color4B = eng::Color4B;
    TrayPanel() = default;

    // The holes of this frame in the screen's pixels: true when there is one and the panel can be drawn
    // around it (an opaque, unturned panel straight on the screen, the tray's pieces drawn after it).
    bool findHoles(const eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld) {
        holes_.clear();
        eng::Node* parent = getParent();
        Color4B colors[4];
        cornerColors(colors);
        const eng::RenderTargetInfo& screen = renderer.screenTarget();
        const eng::Rect& world = screen.world;
        if (renderer.inRenderTarget() || !renderer.visibleWorld() || !parent || drawer_->getParent() != parent ||
            !drawer_->isVisible() || drawer_->getLocalZOrder() <= getLocalZOrder() || colors[0].a != 255 ||
            nodeToWorld.b != 0.f || nodeToWorld.c != 0.f || getNodeToParentTransform() != eng::AffineTransform::identity() ||
            world.size.width <= 0.f || world.size.height <= 0.f)
            return false;
        eng::Node* container = drawer_->getInnerContainer();
        if (!container || !container->isVisible())
            return false;
        // The panel's parent is the drawer's: its transform to the world is the panel's own.
        const eng::AffineTransform toContainer =
            nodeToWorld * drawer_->getNodeToParentTransform() * container->getNodeToParentTransform();
        const float sx = float(screen.viewportWidth) / world.size.width;
        const float sy = float(screen.viewportHeight) / world.size.height;
        for (const auto& child : container->getChildren()) {
            auto* shape = dynamic_cast<BasicShape*>(child.get());
            if (!shape || !shape->isVisible())
                continue;
            const eng::AffineTransform t = toContainer * shape->getNodeToParentTransform();
            if (t.b != 0.f || t.c != 0.f || !(t.a > 0.f) || !(t.d > 0.f))
                continue;
            const IRect block = shape->getOpaqueBlock();
            if (block.w <= 0 || block.h <= 0)
                continue;
            const eng::Vec2 a = t.apply({block.x * kGridWidth, block.y * kGridWidth});
            const eng::Vec2 b = t.apply({(block.x + block.w) * kGridWidth, (block.y + block.h) * kGridWidth});
            // The whole pixels whose centres lie inside the block by half a pixel or more.
            const CutOutNode::PixelRect hole{int(std::ceil(screen.viewportX + (a.x - world.minX()) * sx)),
                                             int(std::ceil(screen.viewportY + (a.y - world.minY()) * sy)),
                                             int(std::floor(screen.viewportX + (b.x - world.minX()) * sx)),
                                             int(std::floor(screen.viewportY + (b.y - world.minY()) * sy))};
            if (hole.x1 > hole.x0 && hole.y1 > hole.y0)
                holes_.push_back(hole);
        }
        return !holes_.empty();
    }

    BasicShapeDrawer* drawer_ = nullptr; // cleared when the drawer goes
    bool cutsHoles_ = true;
    std::vector<CutOutNode::PixelRect> holes_;
    std::vector<eng::Vertex> quads_;
};

float BasicShapeDrawer::getTrayHeight() {
    float screenHeight = eng::Director::getInstance()->getVisibleSize().height;
    return kBaseHeight + (screenHeight - eng::Director::kDefaultDesignHeight) / 2;
}

bool BasicShapeDrawer::init() {
    if (!ScrollView::init())
        return false;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    const float height = getTrayHeight();
    setDirection(Direction::kHorizontal);
    setBounceEnabled(true);
    setScrollBarEnabled(false);
    // Pieces lifted or dragged out of the strip stay children of it until they are let go, so the strip
    // must not clip them; it spans the screen's width, so nothing shows beyond its ends anyway.
    setClippingEnabled(false);
    setAnchorPoint({0.f, 0.f});
    setPosition(0.f, 0.f);
    setContentSize({width, height});
    setInnerContainerSize({width, height});

    TrayPanel* panel = TrayPanel::create(eng::Color4B::fromArgb(kBackgroundColor), {width, height});
    panel->setDrawer(this);
    background_ = panel;
    track_ = eng::LayerColor::create(eng::Color4B::fromArgb(kTrackColor), width, kTrackHeight);
    track_->setPosition(0.f, height - kTrackHeight);
    thumb_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), kThumbWidth, kTrackHeight);
    thumb_->setPosition(0.f, height - kTrackHeight);
    updateScrollBar(getInnerContainerPosition().x);
    // Jumps and size changes move the container without moveInnerContainer.
    addEventListener([](ScrollView* view, EventType type) {
        if (type == EventType::kContainerMoved)
            static_cast<BasicShapeDrawer*>(view)->updateScrollBar(view->getInnerContainerPosition().x);
    });
    return true;
}

BasicShapeDrawer::~BasicShapeDrawer() {
    if (background_)
        static_cast<TrayPanel*>(background_.get())->setDrawer(nullptr);
}

void BasicShapeDrawer::setCutsPanel(bool cut) {
    static_cast<TrayPanel*>(background_.get())->setCutsHoles(cut);
}

void BasicShapeDrawer::onEnter() {
    ScrollView::onEnter();
    eng::Node* parent = getParent();
    if (!parent || background_->getParent())
        return;
    parent->addChild(background_.get(), kZBackground);
    parent->addChild(track_.get(), kZTrack);
    parent->addChild(thumb_.get(), kZTrack);
}

void BasicShapeDrawer::moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) {
    ScrollView::moveInnerContainer(delta, reachedBoundary);
    updateScrollBar(getInnerContainerPosition().x);
}

void BasicShapeDrawer::updateScrollBar(float offset) {
    const float viewWidth = getContentSize().width;
    const float containerWidth = getInnerContainerSize().width;
    if (containerWidth <= viewWidth) {
        thumb_->setVisible(false);
        return;
    }
    thumb_->setVisible(true);
    // Pulled past an end, the thumb waits at that end of the track.
    float x = (viewWidth - kThumbWidth) * -offset / (containerWidth - viewWidth);
    thumb_->setPositionX(std::clamp(x, 0.f, viewWidth - kThumbWidth));
}

// --- The list ----------------------------------------------------------------------------------------------

BasicGame* BasicShapeDrawer::getPuzzle() const {
    return dynamic_cast<BasicGame*>(const_cast<BasicShapeDrawer*>(this)->getRoot());
}

BasicShape* BasicShapeDrawer::getHintShape() const {
    BasicGame* game = getPuzzle();
    return game ? game->getHintShape() : nullptr;
}

void BasicShapeDrawer::setShapes(std::vector<BasicShape*> shapes) {
    for (BasicShape* shape : shapes) {
        shape->setScale(BasicShape::kScaleInDrawer);
        shape->setInDrawer(true);
        getInnerContainer()->addChild(shape, BasicShape::kZNormal);
    }
    shapes_ = std::move(shapes);
    moveShapesToDest(false);
    updateContentSize();
}

void BasicShapeDrawer::addShape(BasicShape* shape) {
    shape->setScale(BasicShape::kScaleInDrawer);
    shape->setInDrawer(true);
    getInnerContainer()->addChild(shape, BasicShape::kZNormal);
    shapes_.push_back(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void BasicShapeDrawer::insertShape(BasicShape* shape) {
    eng::RefPtr<BasicShape> keep(shape);
    eng::Node* container = getInnerContainer();
    eng::Vec2 world = shape->getWorldPosition();
    if (shape->getParent() != container) {
        shape->removeFromParent();
        container->addChild(shape, BasicShape::kZNormal);
    }
    shape->setPosition(container->convertToNodeSpace(world));
    shape->setInDrawer(true);
    shape->setScale(BasicShape::kScaleInDrawer);
    std::erase(shapes_, shape);
    BasicShape* hinted = getHintShape();
    if (hinted && hinted != shape && hinted->isInDrawer())
        shapes_.push_back(shape);
    else
        insertByPosition(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void BasicShapeDrawer::insertByPosition(BasicShape* shape) {
    auto after = std::find_if(shapes_.begin(), shapes_.end(), [shape](const BasicShape* other) {
        return other->getPositionX() > shape->getPositionX();
    });
    shapes_.insert(after, shape);
}

void BasicShapeDrawer::removeShape(BasicShape* shape) {
    eng::RefPtr<BasicShape> keep(shape);
    shape->setInDrawer(false);
    shape->setPosition(getInnerContainer()->convertToWorldSpace(shape->getPosition()));
    shape->removeFromParent();
    std::erase(shapes_, shape);
}

void BasicShapeDrawer::resort(bool animated) {
    shuffle(shapes_, sharedRandom());
    moveShapesToDest(animated);
    updateContentSize();
}

// --- Layout ------------------------------------------------------------------------------------------------

void BasicShapeDrawer::moveShapesToDest(bool animated) {
    const float y = getTrayHeight() / 2 + kRaise;
    float x = kSpacing;
    for (BasicShape* shape : shapes_) {
        const float width = shape->getContentSize().width * BasicShape::kScaleInDrawer;
        const eng::Vec2 slot(x + width / 2, y);
        x += width + kSpacing;
        // The piece in the player's hand stays there.
        if (shape == draggedShape_.get())
            continue;
        shape->stopAllActions();
        if (shape->getPosition() == slot)
            continue;
        if (animated)
            shape->runAction(eng::MoveTo::create(kLayoutSeconds, slot));
        else
            shape->setPosition(slot);
    }
}

float BasicShapeDrawer::computeContentWidth() const {
    float width = kSpacing * float(shapes_.size() + 1);
    for (const BasicShape* shape : shapes_)
        width += shape->getContentSize().width * BasicShape::kScaleInDrawer;
    return width;
}

void BasicShapeDrawer::updateContentSize() {
    const float viewWidth = getContentSize().width;
    const float width = std::max(computeContentWidth(), viewWidth);
    setInnerContainerSize({width, getTrayHeight()});
    // No empty space at the right end after the strip got shorter.
    eng::Vec2 position = getInnerContainerPosition();
    if (position.x < -(width - viewWidth))
        setInnerContainerPosition({-(width - viewWidth), position.y});
    updateScrollBar(getInnerContainerPosition().x);
}

// --- Touches -----------------------------------------------------------------------------------------------

BasicShape* BasicShapeDrawer::pickShape(eng::Vec2 worldPoint) const {
    // While a hint points at a piece in the tray, only that piece can be taken.
    BasicShape* hinted = getHintShape();
    if (hinted && hinted->isInDrawer())
        return hinted->containsPoint(worldPoint) ? hinted : nullptr;
    for (BasicShape* shape : shapes_)
        if (shape->containsPoint(worldPoint))
            return shape;
    return nullptr;
}

bool BasicShapeDrawer::onTouchBegan(eng::Touch* touch) {
    if (draggedShape_ || !isEnabled())
        return false;
    BasicGame* game = getPuzzle();
    if (game && game->isGameOver())
        return false;
    if (BasicShape* shape = pickShape(touch->getLocation())) {
        stopAutoScroll();
        draggedShape_ = shape;
        dragTouch_ = touch;
        shape->setSelected(true);
        return true;
    }
    return ScrollView::onTouchBegan(touch);
}

void BasicShapeDrawer::onTouchMoved(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        draggedShape_->moveInDrawer(touch->getLocation() - touch->getPreviousLocation());
        return;
    }
    ScrollView::onTouchMoved(touch);
}

void BasicShapeDrawer::onTouchEnded(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    ScrollView::onTouchEnded(touch);
}

void BasicShapeDrawer::onTouchCancelled(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    ScrollView::onTouchCancelled(touch);
}

void BasicShapeDrawer::releaseDraggedShape() {
    eng::RefPtr<BasicShape> shape = std::move(draggedShape_);
    dragTouch_ = nullptr;
    BasicGame* game = getPuzzle();
    if (!game || shape->isLocatedInDrawer() || !shape->findNearestDest()) {
        std::erase(shapes_, shape.get());
        insertByPosition(shape.get());
        moveShapesToDest(true);
    } else {
        removeShape(shape.get());
        game->addShape(shape.get());
        // The others close the gap at once, also when the tray now fits the screen: a piece left
        // beyond the right edge of a tray that no longer scrolls could never be reached.
        moveShapesToDest(true);
        updateContentSize();
    }
    shape->setSelected(false);
}

} // namespace game
