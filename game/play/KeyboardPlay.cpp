/*
 * Turns key presses into focus changes and piece moves on the puzzle scene. onKey is a small state
 * machine: an open dialog blocks it, a finished game accepts only the continue keys, and otherwise
 * held_ decides whether keys steer a piece or move the focus. pick fills held_, moveHeld and
 * showHeld work on heldCell_, and drop, sendBack or cancel empties held_ again. Where the piece
 * came from is recorded in pick, because cancel relies on it later.
 */
#include "game/play/KeyboardPlay.h"

#include "game/library/LevelData.h"
#include "game/play/BasicShapeDrawer.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/play/HintButton.h"
#include "game/play/PreviewButton.h"
#include "game/play/Shape.h"
#include "game/play/ShapeDrawer.h"
#include "game/ui/DialogBase.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {
namespace {

// A held piece floats this far above its cell, so it reads as picked up.
constexpr float kHeldLift = 8.f;

// Whether a dialog is open over the scene (it has the keyboard then).
bool dialogOpen(const eng::Node* scene) {
    for (const auto& child : scene->getChildren())
        if (auto* dialog = dynamic_cast<const DialogBase*>(child.get()); dialog && !dialog->isDismissed())
            return true;
    return false;
}

} // namespace

// The held piece is left out: it sits in the pieces layer but is not a focus target.
std::vector<Shape*> KeyboardPlay::focusOrder() const {
    std::vector<Shape*> order(scene_->getDrawer()->getShapes());
    for (const auto& shape : scene_->getAllShapes())
        if (shape->getParent() == scene_->getPiecesLayer() && shape != held_)
            order.push_back(shape.get());
    return order;
}

void KeyboardPlay::setFocus(Shape* shape) {
    // The old glow stays on when something else still needs it: the piece is in hand, is the
    // hinted one, or is selected.
    if (focused_ && focused_ != held_ && focused_ != scene_->getHintShape() && !focused_->isSelected())
        focused_->hideSelection();
    focused_ = shape;
    if (!shape)
        return;
    shape->showSelection();
    if (shape->isInDrawer())
        revealInTray(shape);
}

void KeyboardPlay::moveFocus(int step) {
    const std::vector<Shape*> order = focusOrder();
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), focused_.get());
    // With no current focus, the start value makes the first step land on an end of the list:
    // forward gives -1 + 1 = 0, the first piece, and backward gives 0 - 1 + size, the last.
    int index = it == order.end() ? (step > 0 ? -1 : 0) : int(it - order.begin());
    // Adding the size before the remainder keeps a backward step from going negative.
    index = (index + step + int(order.size())) % int(order.size());
    setFocus(order[size_t(index)]);
}

void KeyboardPlay::focusGroup(bool tray) {
    for (Shape* shape : focusOrder())
        if (shape->isInDrawer() == tray) {
            setFocus(shape);
            return;
        }
}

void KeyboardPlay::revealInTray(Shape* shape) {
    ShapeDrawer* drawer = scene_->getDrawer();
    const float view = drawer->getContentSize().width;
    const float width = drawer->getInnerContainerSize().width;
    const float x = shape->getPositionX();
    // Centres the piece where the scroll range allows. With a view of 600, a tray of 1000 and a
    // piece at 900, the wanted 600 is cut to 400. The inner max keeps the upper bound from falling
    // below zero, which std::clamp requires when the tray is narrower than the view.
    const float offset = std::clamp(x - view / 2, 0.f, std::max(0.f, width - view));
    drawer->setInnerContainerPosition({-offset, drawer->getInnerContainerPosition().y});
    drawer->updateScrollBar(-offset);
}

bool KeyboardPlay::fitsOnScreen(const Shape* shape, IVec2 cell) const {
    const eng::Node* board = scene_->getBoard();
    const eng::Size size = shape->getContentSize();
    // toGL gives a cell's centre, so half a cell is taken off both ways to reach its corner.
    const eng::Vec2 lowerLeft =
        board->convertToWorldSpace(cell.toGL() - eng::Vec2(kGridWidth / 2, kGridWidth / 2));
    const eng::Vec2 upperRight = lowerLeft + eng::Vec2(size.width, size.height);
    const eng::Size screen = getScreenSize();
    return lowerLeft.y >= BasicShapeDrawer::getTrayHeight() &&
           upperRight.y <= screen.height - Shape::kTopMargin && lowerLeft.x >= 0.f &&
           upperRight.x <= screen.width;
}

void KeyboardPlay::pick() {
    Shape* shape = focused_.get();
    if (!shape)
        return;
    // While a hint points at a piece in the tray, only that piece can be taken from it.
    Shape* hinted = scene_->getHintShape();
    // The first press only moves the focus to the hinted piece; a second one picks it up.
    if (shape->isInDrawer() && hinted && hinted->isInDrawer() && hinted != shape) {
        setFocus(hinted);
        return;
    }
    // Taken before removeShape, so this reference keeps the piece alive while it has no parent.
    held_ = shape;
    heldFromTray_ = shape->isInDrawer();
    if (heldFromTray_) {
        scene_->getDrawer()->removeShape(shape);
        eng::Node* pieces = scene_->getPiecesLayer();
        pieces->addChild(shape, Shape::kZSelected);
        shape->setScale(1.f);
        // It starts over the middle of the picture.
        const IRect bounds = scene_->getLevel()->getBounds();
        const IRect own = shape->getData()->getBounds();
        // For a picture at x 2 and 10 wide with a piece 3 wide, this gives 2 + 7 / 2 = 5, the half
        // cell being dropped.
        heldCell_ = {bounds.x + (bounds.w - own.w) / 2, bounds.y + (bounds.h - own.h) / 2};
        heldFrom_ = heldCell_;
        // Run after the piece has left the drawer, so the remaining ones are laid out without it.
        scene_->getDrawer()->moveShapesToDest(true);
        scene_->getDrawer()->updateContentSize();
    } else {
        heldCell_ = heldFrom_ = shape->getLocation();
        shape->setLocalZOrder(Shape::kZSelected);
    }
    shape->setAnimationFrame(0, true);
    showHeld();
}

void KeyboardPlay::showHeld() {
    Shape* shape = held_.get();
    // A shake or slide still running would fight with the position set next.
    shape->stopAllActions();
    shape->setPosition(shape->boardPosition(heldCell_) + eng::Vec2(0.f, kHeldLift));
    shape->showSelection();
    // The landing shadow shows where a drop would put it; none where the cells are taken.
    if (eng::Node* hint = shape->createDestHint()) {
        // The destination must be set before checkCollsion is asked about it below.
        shape->setDest(heldCell_);
        hint->stopAllActions();
        hint->setPosition(shape->boardPosition(heldCell_));
        hint->setVisible(!shape->checkCollsion());
    }
}

void KeyboardPlay::moveHeld(IVec2 step) {
    const IVec2 next = heldCell_ + step;
    // A step off the allowed area is ignored and heldCell_ keeps its last good value.
    if (!fitsOnScreen(held_.get(), next))
        return;
    heldCell_ = next;
    showHeld();
}

void KeyboardPlay::drop() {
    // A reference of its own, since held_ is cleared before the piece is last used.
    eng::RefPtr<Shape> shape = held_;
    shape->setDest(heldCell_);
    // The three moves add up to zero (-6 + 12 - 6), so the piece ends where it began. held_ is
    // untouched, and the arrows still steer it.
    if (shape->checkCollsion()) {
        // Taken: a little shake, and it stays in hand.
        shape->runAction(eng::Sequence::create(eng::MoveBy::create(0.05f, {-6.f, 0.f}),
                                               eng::MoveBy::create(0.1f, {12.f, 0.f}),
                                               eng::MoveBy::create(0.05f, {-6.f, 0.f})));
        return;
    }
    // Cleared before setFocus, which treats the held piece specially, and before the result is
    // checked.
    held_ = nullptr;
    shape->setSelected(false); // snaps onto the cell
    setFocus(shape.get());
    scene_->checkResult();
}

void KeyboardPlay::sendBack(Shape* shape) {
    // The caller may pass held_.get(), so clearing held_ must not release the last reference.
    eng::RefPtr<Shape> keep(shape);
    if (shape == held_)
        held_ = nullptr;
    scene_->getDrawer()->insertShape(shape);
    shape->setSelected(false);
    setFocus(shape);
    scene_->checkResult();
}

bool KeyboardPlay::cancel() {
    if (!held_)
        return false;
    eng::RefPtr<Shape> shape = held_;
    // A piece from the tray has no earlier board cell: heldFrom_ is only its starting cell over
    // the picture. It therefore goes back through sendBack.
    if (heldFromTray_) {
        sendBack(shape.get());
        return true;
    }
    held_ = nullptr;
    shape->setDest(heldFrom_);
    shape->setSelected(false);
    setFocus(shape.get());
    return true;
}

bool KeyboardPlay::onKey(eng::KeyCode key) {
    using K = eng::KeyCode;
    // Returning false leaves the key for others to handle.
    if (dialogOpen(scene_))
        return false;
    if (scene_->isGameOver()) {
        GameOverLayer* results = scene_->getGameOverLayer();
        KPQButton* next = results ? results->getContinueButton() : nullptr;
        if ((key == K::kEnter || key == K::kSpace) && next && next->isVisible()) {
            results->onContinue();
            return true;
        }
        return false;
    }
    if (key == K::kH) {
        if (auto* hint = dynamic_cast<HintButton*>(scene_->getChildByTag(BasicGame::kTagHintButton)))
            hint->onPress();
        // Pressing the button may have put up a hint, so the hinted piece is read afterwards. A
        // piece in hand keeps the focus.
        if (Shape* hinted = scene_->getHintShape(); hinted && !held_)
            setFocus(hinted);
        return true;
    }
    if (key == K::kP) {
        if (auto* preview = dynamic_cast<PreviewButton*>(scene_->getChildByTag(BasicGame::kTagPreviewButton)))
            preview->onPress();
        return true;
    }
    // Keys not listed here, Tab among them, are reported as unused, so the focus can't wander
    // while a piece is held.
    if (held_) {
        switch (key) {
        case K::kLeft:
            moveHeld({-1, 0});
            return true;
        case K::kRight:
            moveHeld({1, 0});
            return true;
        case K::kUp:
            moveHeld({0, 1});
            return true;
        case K::kDown:
            moveHeld({0, -1});
            return true;
        case K::kEnter:
        case K::kSpace:
            drop();
            return true;
        case K::kBackspace:
            sendBack(held_.get());
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case K::kTab:
    case K::kRight:
        moveFocus(1);
        return true;
    case K::kLeft:
        moveFocus(-1);
        return true;
    case K::kDown:
        focusGroup(true);
        return true;
    case K::kUp:
        focusGroup(false);
        return true;
    case K::kEnter:
    case K::kSpace:
        // With nothing focused, the first press selects the first piece instead of picking one up.
        if (!focused_)
            moveFocus(1);
        else
            pick();
        return true;
    case K::kBackspace:
        if (focused_ && !focused_->isInDrawer())
            sendBack(focused_.get());
        return true;
    default:
        return false;
    }
}

} // namespace game
