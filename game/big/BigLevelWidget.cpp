/*
 * Draws a whole big puzzle in one scaled node, where a picture cell is kGridWidth wide, and moves
 * slices between this picture and the slice screen's board. init adds sprites for the completed
 * slices and flat squares for the rest; an arriving slice stays flat until startEnterAnimation
 * lands it. Each cell sprite carries its coordinates in its tag, which addSliceCells uses to avoid
 * duplicates and nextFrame to find the new colour. Both flights add their moving node to the
 * widget's parent, so the widget must have been added to a scene before they start.
 */
#include "game/big/BigLevelWidget.h"

#include "game/big/BigCells.h"
#include "game/big/BigGameScene.h"
#include "game/library/BigLevel.h"
#include "game/ui/Fonts.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {
namespace {

// The picture's box. With its centre at 500 it reaches from 185 to 815 in the 900 point widget,
// leaving the space below for the description.
constexpr float kPictureWidth = 580.f;
constexpr float kPictureHeight = 630.f;
// The picture's centre, above the description.
constexpr float kPictureCentreY = 500.f;
constexpr float kDescY = 88.f;
constexpr float kDescInset = 72.f;
constexpr int kZOutline = 0;
constexpr int kZSilhouettes = 1;
constexpr int kZCells = 2;
constexpr int kZFlying = 50;

// Packs a cell into one number: (3, 2) gives 3 + 2 * 65536 = 131075. It can be undone for x from 0
// to 65535 and y not negative; nextFrame relies on that.
int32_t tagOf(IVec2 cell) {
    return int32_t(cell.x) + 65536 * int32_t(cell.y);
}

} // namespace

BigLevelWidget* BigLevelWidget::create(BigLevel* level, int arriving) {
    auto* widget = new BigLevelWidget();
    if (!widget->init(level, arriving)) {
        widget->release();
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool BigLevelWidget::init(BigLevel* level, int arriving) {
    // The width is tested because the scale below divides by it.
    if (!level || level->getWidth() <= 0 || !Node::init())
        return false;
    level_ = level;
    arriving_ = arriving;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    // One scale for both directions keeps the cells square. For 20 x 20 cells of 42 points it is
    // min(580 / 840, 630 / 840), about 0.69, and the width decides.
    scale_ = std::min(kPictureWidth / (kGridWidth * float(level->getWidth())),
                      kPictureHeight / (kGridWidth * float(level->getHeight())));
    picture_ = eng::Node::create();
    picture_->setCascadeOpacityEnabled(true);
    picture_->setScale(scale_);
    // Places the node's lower left corner, where cell (0, 0) begins, so that the scaled picture is
    // centred.
    picture_->setPosition(kWidth / 2 - float(level->getWidth()) * kGridWidth * scale_ / 2,
                          kPictureCentreY - float(level->getHeight()) * kGridWidth * scale_ / 2);
    addChild(picture_.get(), 1);

    auto* outline = eng::DrawNode::create();
    level->drawOutline(outline, {kGridWidth / 2, kGridWidth / 2}, 1.f, 8.f, 26.f,
                       eng::Color4F::fromArgb(0xFFFFFFFF), eng::Color4F::fromArgb(0x23000000),
                       eng::Color4F::fromArgb(0), eng::Color4F::fromArgb(0));
    picture_->addChild(outline, kZOutline);
    silhouettes_ = eng::DrawNode::create();
    picture_->addChild(silhouettes_.get(), kZSilhouettes);

    // Completed slices are those with an index below the finish count. The arriving one is among
    // them but is left out here.
    const int finished = level->getFinishCount();
    for (int i = 0; i < finished; ++i)
        if (i != arriving_)
            addSliceCells(i);
    drawSilhouettes();

    desc_ = eng::Label::createWithSystemFont(level->getDesc(), defaultFontName(), 28.f,
                                             {kWidth - kDescInset, 0.f}, eng::TextHAlignment::kLeft);
    desc_->setTextColor(eng::Color4B::fromArgb(kDescColor));
    desc_->setAnchorPoint({0.5f, 0.5f});
    desc_->setPosition(kWidth / 2, kDescY);
    addChild(desc_.get(), 1);
    return true;
}

// Adds the sprites of one slice in the colours of the current frame, so a slice that joins late is
// in step with the others.
void BigLevelWidget::addSliceCells(int index) {
    const BigSlice& slice = level_->getSlice(index);
    slice.visit([&](IVec2 c) {
        // A cell that already has its sprite is skipped, so adding a slice again does not stack
        // sprites.
        if (picture_->getChildByTag(tagOf(c)))
            return;
        if (eng::Sprite* sprite = createBigCell(level_->getColor(c.x, c.y, frame_))) {
            sprite->setPosition((float(c.x) + 0.5f) * kGridWidth, (float(c.y) + 0.5f) * kGridWidth);
            picture_->addChild(sprite, kZCells, tagOf(c));
        }
    });
}

// Redraws the flat squares of the unfinished slices and of the arriving one. It starts from an
// empty node, so it can be called again whenever progress or arriving_ changes.
void BigLevelWidget::drawSilhouettes() {
    silhouettes_->clear();
    for (int i = 0; i < level_->getSliceCount(); ++i) {
        if (i < level_->getFinishCount() && i != arriving_)
            continue;
        const eng::Color4F color = eng::Color4F::fromArgb(level_->getSlice(i).color);
        level_->getSlice(i).visit([&](IVec2 c) {
            const eng::Vec2 a(float(c.x) * kGridWidth, float(c.y) * kGridWidth);
            silhouettes_->drawSolidRect(a, a + eng::Vec2(kGridWidth, kGridWidth), color);
        });
    }
}

eng::Sprite* BigLevelWidget::getCellSprite(IVec2 cell) const {
    // Null for a cell without a sprite, such as one in an unfinished slice.
    return dynamic_cast<eng::Sprite*>(picture_->getChildByTag(tagOf(cell)));
}

// --- Animation ---------------------------------------------------------------------------------------------

void BigLevelWidget::startAnimating() {
    // The flag records the request, so isAnimating is true even for a picture with a single frame,
    // which gets no timer.
    animating_ = true;
    if (level_->getFrameCount() < 2 || isScheduled("frames"))
        return;
    schedule([this](float) { nextFrame(); }, level_->getSpeed(), "frames");
}

void BigLevelWidget::stopAnimating() {
    animating_ = false;
    unschedule("frames");
}

void BigLevelWidget::nextFrame() {
    // Without a finished slice there are no sprites to recolour, and the frame stays where it is.
    if (level_->getFinishCount() == 0)
        return;
    frame_ = (frame_ + 1) % level_->getFrameCount();
    for (const auto& child : picture_->getChildren()) {
        const int tag = child->getTag();
        // The outline and the silhouettes have no cell tag. Any other tagged child is cast to a
        // sprite below, so nothing but cell sprites may be given a tag in this node.
        if (tag == eng::Node::kInvalidTag || child.get() == silhouettes_.get())
            continue;
        // Undoes tagOf: 131075 gives x = 3 and y = 2.
        const int x = tag % 65536, y = tag / 65536;
        setBigCellColor(static_cast<eng::Sprite*>(child.get()), level_->getColor(x, y, frame_));
    }
}

// --- Arrival and departure ---------------------------------------------------------------------------------

void BigLevelWidget::startEnterAnimation(float seconds) {
    if (arriving_ < 0 || arriving_ >= level_->getSliceCount())
        return;
    eng::Node* scene = getParent();
    if (!scene)
        return;
    const BigSlice& slice = level_->getSlice(arriving_);
    // A copy of the slice as it lay on the board: cells of 42 points around the board's cell centres.
    auto* flying = eng::Node::create();
    flying->setCascadeOpacityEnabled(true);
    slice.visit([&](IVec2 c) {
        // The copy uses frame 0, whatever frame the picture is showing.
        if (eng::Sprite* sprite = createBigCell(level_->getColor(c.x, c.y, 0))) {
            sprite->setPosition((float(c.x) + 0.5f) * kGridWidth, (float(c.y) + 0.5f) * kGridWidth);
            flying->addChild(sprite);
        }
    });
    // The board shift plus the position of cell (0, 0) is that cell's centre; taking off half a
    // cell gives its corner, which is the origin of the copy's own coordinates.
    const eng::Vec2 from =
        scene->convertToNodeSpace(BigGameScene::boardOffsetFor(slice.getBounds()) + IVec2(0, 0).toGL() -
                                  eng::Vec2(kGridWidth, kGridWidth) / 2);
    const eng::Vec2 to = scene->convertToNodeSpace(picture_->convertToWorldSpace({0.f, 0.f}));
    // The copy hangs on the scene, outside the widget, so it needs the picture's scale times the
    // widget's own.
    const float toScale = scale_ * getScale();
    flying->setPosition(from);
    scene->addChild(flying, kZFlying);
    const int index = arriving_;
    auto* land = eng::CallFunc::create([this, index] {
        // Cleared before the redraw, or drawSilhouettes would still paint the slice flat. The
        // index was copied beforehand for this reason.
        arriving_ = -1;
        addSliceCells(index);
        drawSilhouettes();
    });
    // With `seconds` at 0.4 the flight takes 0.2, then the real cells appear under the copy, which
    // fades over another 0.2 and removes itself.
    flying->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(seconds / 2, to), eng::ScaleTo::create(seconds / 2, toScale)),
        land, eng::FadeOut::create(seconds / 2), eng::RemoveSelf::create()));
}

void BigLevelWidget::startExitAnimation(float seconds) {
    eng::Node* scene = getParent();
    if (!scene)
        return;
    // Takes the slice that is next at the time of the call, so it must run before that slice's
    // completion is recorded.
    const BigSlice& slice = level_->getSlice(level_->getNextIndex());
    auto* outline = eng::DrawNode::create();
    outline->setLineWidth(2.f);
    slice.drawOutline(outline, {kGridWidth / 2, kGridWidth / 2}, 1.f, 6.f, 26.f,
                      eng::Color4F::fromArgb(0xFFFFFFFF), eng::Color4F::fromArgb(0x23000000),
                      eng::Color4F::fromArgb(0x80DCE2EB), eng::Color4F::fromArgb(0));
    outline->setCascadeOpacityEnabled(true);
    const eng::Vec2 from = scene->convertToNodeSpace(picture_->convertToWorldSpace({0.f, 0.f}));
    // The same board point as in startEnterAnimation, here as the goal: the outline grows from the
    // picture's scale to 1, the size of a cell on the board.
    const eng::Vec2 to =
        scene->convertToNodeSpace(BigGameScene::boardOffsetFor(slice.getBounds()) + IVec2(0, 0).toGL() -
                                  eng::Vec2(kGridWidth, kGridWidth) / 2);
    outline->setPosition(from);
    outline->setScale(scale_ * getScale());
    scene->addChild(outline, kZFlying);
    outline->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(seconds / 2, to), eng::ScaleTo::create(seconds / 2, 1.f)),
        eng::FadeOut::create(seconds / 2), eng::RemoveSelf::create()));
}

} // namespace game
