/*
 * Plays a puzzle scene: a touch on the board selects a piece, drags it and on release leaves it to
 * the tray or the grid, after which checkResult() runs. Hints work on the same pieces: one is
 * marked, its place is cleared and a finger loops towards a target. The derived scene supplies the
 * board, the pieces' layer and the tray through virtual getters, and the hint code relies on all
 * three being there. References to the held and the hinted piece are kept here, and given up on
 * release and in clearHint().
 */
#include "game/play/BasicGame.h"

#include "game/pethome/PetHomeEntry.h"

#include "game/economy/CoinManager.h"
#include "game/economy/HintStore.h"
#include "game/play/BasicShape.h"
#include "game/play/BasicShapeDrawer.h"
#include "game/play/BrickAnimation.h"
#include "game/play/HintButton.h"
#include "game/play/PreviewButton.h"
#include "game/ui/Align.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/ConfirmDialog.h"

#include "engine/base/Clock.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

#include <utility>

namespace game {
namespace {

BasicGame* currentGame = nullptr;
// Holding more coins than this counts as being able to pay for a hint.
constexpr int kHintCoinThreshold = 49;
// The hint finger points from this far below the piece and its place.
constexpr float kFingerDrop = 80.f;
// The texts of the question before leaving: "QUIT", "Progress of this will lost. Are you sure to quit?",
// "CANCEL" and "QUIT".
constexpr int kQuitTitle = 144;
constexpr int kQuitMessage = 145;
constexpr int kQuitConfirm = 146;
constexpr int kQuitCancel = 147;

} // namespace

void BasicGame::setPlayPaused(bool paused) {
    if (playPaused_ == paused)
        return;
    playPaused_ = paused;
    if (!isRunning())
        return; // entering applies it
    if (paused)
        pause();
    else
        resume();
}

void BasicGame::onEnter() {
    Scene::onEnter();
    // Applied after the base class has entered, so a hold set while the scene was off stage takes
    // effect now.
    if (playPaused_)
        pause();
}

BasicGame* BasicGame::getCurrent() {
    return currentGame;
}

BasicGame::BasicGame() {
    currentGame = this;
}

BasicGame::~BasicGame() {
    // A new game may be constructed before the old one is destroyed; the old one must then leave
    // the pointer to its successor alone.
    if (currentGame == this)
        currentGame = nullptr;
}

// --- The board ---------------------------------------------------------------------------------------------

void BasicGame::addHudSlots() {
    // The slot is added even when there is no badge to put in it, so kTagPetSlot finds a node
    // either way.
    auto* petSlot = eng::Node::create();
    petSlot->setAnchorPoint({0.5f, 0.5f});
    petSlot->setContentSize({BrickAnimation::kSlotWidth, BrickAnimation::kSlotHeight});
    addChild(petSlot, kZMenu, kTagPetSlot);
    Align(petSlot).rightMargin(8.f).topMargin(12.f);
    if (eng::Node* badge = createPetHud()) {
        badge->setPosition(BrickAnimation::kSlotWidth / 2 - 10.f, BrickAnimation::kSlotHeight / 2);
        petSlot->addChild(badge);
    }
    if (CoinHudButton* coins = CoinHudButton::create()) {
        addChild(coins, kZMenu, kTagCoins);
        Align(coins).rightMargin(220.f).topMargin(16.f);
    }
}

void BasicGame::askBeforeLeaving() {
    // The callback owns a reference, so the scene outlives an open dialog and back() has a live
    // object to run on.
    eng::RefPtr<BasicGame> keep(this);
    ConfirmDialog::show(kQuitTitle, kQuitMessage, kQuitCancel, kQuitConfirm, [keep](int result) {
        if (result == ConfirmDialog::kRight)
            keep->back();
    });
}

bool BasicGame::hasHintAtHand() {
    // A stored hint is enough by itself; without one, 49 coins give false and 50 give true.
    return HintStore::getInstance().getHints() > 0 || CoinManager::shared().getCoins() > kHintCoinThreshold;
}

void BasicGame::listenToBoardTouches() {
    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        // Returning false turns the touch down, so none of the other three callbacks runs for it.
        if (gameOver)
            return false;
        touchStartTime_ = eng::Clock::monotonicNanos();
        return onBoardTouchBegan(touch);
    };
    touchListener_->onTouchMoved = [this](eng::Touch* touch, eng::Event*) { onBoardTouchMoved(touch); };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { onBoardTouchEnded(touch); };
    // A cancelled touch ends like a released one; otherwise the piece would stay selected with no
    // finger on it.
    touchListener_->onTouchCancelled = [this](eng::Touch* touch, eng::Event*) { onBoardTouchEnded(touch); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
}

void BasicGame::stopListeningToBoardTouches() {
    // The callbacks hold a bare `this`, so the listener has to be removed while the scene still
    // exists.
    if (touchListener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    touchListener_ = nullptr;
}

void BasicGame::selectShape(BasicShape* shape) {
    eng::RefPtr<BasicShape> previous = selectedShape_;
    shape->setSelected(true);
    // Selecting the held piece again must not switch it off. `previous` keeps the old piece alive
    // until this is done.
    if (previous && previous.get() != shape)
        previous->setSelected(false);
    selectedShape_ = shape;
}

void BasicGame::onBoardTouchMoved(eng::Touch* touch) {
    if (selectedShape_)
        selectedShape_->moveInGame(touch->getDelta());
}

void BasicGame::onBoardTouchEnded(eng::Touch*) {
    // The member is emptied first, so checkResult() below runs with no piece held.
    eng::RefPtr<BasicShape> shape = std::move(selectedShape_);
    if (!shape)
        return;
    // A release after 0.08 s is a tap, the limit being 0.1 s; after 0.15 s the piece goes to the
    // tray only if its centre is over it.
    const bool quickTap = eng::Clock::monotonicNanos() - touchStartTime_ < kTapNanos;
    if (BasicShapeDrawer* tray = getTray(); tray && (quickTap || shape->isLocatedInDrawer()))
        tray->insertShape(shape.get());
    // Must follow insertShape: deselecting branches on whether the piece is in the tray, setting
    // the tray scale if so and snapping to the grid if not.
    shape->setSelected(false);
    checkResult();
}

void BasicGame::putShapeInPlace(BasicShape* shape) {
    if (shape->isInDrawer()) {
        // The vector in putShapesInPlace holds a reference, so the piece survives between leaving
        // the tray and joining the layer.
        getTray()->removeShape(shape);
        getPiecesLayer()->addChild(shape, BasicShape::kZNormal);
        shape->setScale(1.f);
    }
    // Deselecting does the actual move: it snaps a board piece to its destination cell, so the
    // destination has to be set before.
    shape->setDest(shape->getOrigin());
    shape->setSelected(false);
}

void BasicGame::finishPuttingInPlace() {
    // Runs once after the whole batch instead of after each piece.
    if (BasicShapeDrawer* tray = getTray())
        tray->updateContentSize();
}

// --- Hints -------------------------------------------------------------------------------------------------

void BasicGame::startHint(BasicShape* shape, eng::Node* hintNode) {
    hintShape_ = shape;
    hintNode_ = hintNode;
    getBoard()->addChild(hintNode, kZHint);
    // Has to come before the search below, because hasCollsion tests the piece at its destination,
    // not where it lies.
    shape->setTargetDest();
    // Pieces lying where the hinted piece belongs go back to the tray.
    std::vector<eng::RefPtr<BasicShape>> inTheWay;
    // The pieces are collected first and moved afterwards, since moving them during the loop would
    // change the child list being walked.
    for (const auto& child : getPiecesLayer()->getChildren())
        if (auto* other = dynamic_cast<BasicShape*>(child.get());
            other && other != shape && shape->hasCollsion(other))
            inTheWay.emplace_back(other);
    BasicShapeDrawer* tray = getTray();
    for (const auto& other : inTheWay)
        tray->insertShape(other.get());
    tray->jumpToLeft();
}

void BasicGame::runHintFinger(eng::Vec2 target) {
    // The finger is made once per hint and reused by later calls; clearHint() drops it.
    if (!hintFinger_) {
        hintFinger_ = eng::Sprite::createWithSpriteFrameName("wizard/finger.png");
        if (!hintFinger_)
            return;
        addChild(hintFinger_.get(), kZMenu);
    }
    hintFinger_->stopAllActions();
    const eng::Vec2 below(0.f, kFingerDrop);
    // Runs at the start of each round, so the finger sets out from where the piece is by then,
    // while `target` stays fixed. Needs startHint() to have set hintShape_.
    auto* place = eng::CallFunc::create([finger = hintFinger_.get(), shape = hintShape_, below] {
        finger->setPosition(shape->getWorldPosition() - below);
    });
    hintFinger_->setOpacity(0);
    // One round takes 0.1 + 0.8 + 0.1 + 0.4 = 1.4 seconds. With `target` at (300, 500) the finger
    // stops at (300, 420).
    hintFinger_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(place, eng::FadeIn::create(0.1f), eng::MoveTo::create(0.8f, target - below),
                              eng::FadeOut::create(0.1f), eng::DelayTime::create(0.4f))));
}

void BasicGame::clearHint() {
    // Does nothing when no hint is up. Pieces that startHint() sent to the tray stay there.
    if (hintNode_)
        hintNode_->removeFromParent();
    if (hintFinger_)
        hintFinger_->removeFromParent();
    hintNode_ = nullptr;
    hintFinger_ = nullptr;
    hintShape_ = nullptr;
}

bool BasicGame::checkCollision(const BasicShape* shape) const {
    eng::Node* pieces = getPiecesLayer();
    if (!pieces)
        return false;
    for (const auto& child : pieces->getChildren()) {
        // The layer also holds the landing bursts of snapped pieces; the cast skips whatever is
        // not a piece.
        auto* other = dynamic_cast<const BasicShape*>(child.get());
        if (other && other != shape && shape->hasCollsion(other))
            return true;
    }
    return false;
}

bool BasicGame::init() {
    if (!Scene::init())
        return false;
    schedule(
        [this](float) {
            // Checked again at each tick, so the pulse follows the current state; with the default
            // canShowHint() it does not run.
            if (!isGameOver() && canShowHint())
                blinkHintButton();
        },
        kBlinkInterval, eng::Scheduler::kRepeatForever, kBlinkDelay, "blink");
    addHelpButtons();
    addStars();
    return true;
}

void BasicGame::addHelpButtons() {
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    if (PreviewButton* preview = PreviewButton::create()) {
        preview->setPosition(kHelpButtonInset, kHelpButtonY);
        addChild(preview, kZHelpButtons, kTagPreviewButton);
    }
    if (HintButton* hint = HintButton::create()) {
        // On a view 640 wide the button's x is 640 - 106 = 534. The tag is how blinkHintButton()
        // finds it.
        hint->setPosition(width - kHelpButtonInset, kHelpButtonY);
        addChild(hint, kZHelpButtons, kTagHintButton);
    }
}

void BasicGame::blinkHintButton() {
    eng::Node* button = getChildByTag(kTagHintButton);
    if (!button)
        return;
    auto* pulse = eng::Sequence::create(eng::ScaleTo::create(0.15f, 0.8f), eng::ScaleTo::create(0.15f, 1.2f));
    // Three pulses of 0.3 s and the return take 1 second, well inside the 10 second interval. The
    // last step is needed because a pulse ends at scale 1.2.
    button->runAction(eng::Sequence::create(eng::Repeat::create(pulse, 3), eng::ScaleTo::create(0.1f, 1.f)));
}

void BasicGame::addStars() {
    if (auto* stars = eng::ParticleSystem::create("res/particle_star.plist")) {
        stars->setPosition(0.f, 0.f);
        addChild(stars, kZStars);
    }
}

} // namespace game
