/*
 * Runs the play screen for one slice of a big puzzle. Setup builds the board, then the pieces,
 * then the buttons; the pieces start shuffled in the drawer, and BasicGame calls back here as they
 * are taken and dropped. Each piece added to the board schedules a result check, which ends the
 * game once the drawer is empty and the pieces cover the slice exactly. The end records progress
 * in the level and moves on to the overview. The gameOver flag guards the checks and the ways out
 * against running again after that.
 */
#include "game/big/BigGameScene.h"

#include "game/base/Sounds.h"
#include "game/big/BigPreviewScene.h"
#include "game/big/BigSliceThumb.h"
#include "game/big/SmallShape.h"
#include "game/big/SmallShapeDrawer.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/library/BigLevel.h"
#include "game/model/Random.h"
#include "game/play/PlayEntry.h"
#include "game/ui/Align.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

#include <set>
#include <utility>

namespace game {
namespace {

constexpr int kHintPrice = 50;
constexpr float kDrawerRise = 200.f;
constexpr float kFadeOutSeconds = 0.2f;
// The slice's outline on the board: bars 6 points thick, shadows 26 deep, drawn with 2-point lines.
constexpr float kOutlineLineWidth = 6.f;
constexpr float kOutlineShadow = 26.f;
constexpr float kOutlineDrawWidth = 2.f;

} // namespace

// Returns null when there is nothing to play. A negative index stands for the level's next slice,
// and the upper bound is tested after that substitution so that it covers the level's answer too.
BigGameScene* BigGameScene::create(BigLevel* level, int sliceIndex, bool fromPreview) {
    if (!level || level->getSliceCount() == 0)
        return nullptr;
    if (sliceIndex < 0)
        sliceIndex = level->getNextIndex();
    if (sliceIndex >= level->getSliceCount())
        return nullptr;
    auto* scene = new BigGameScene(level, sliceIndex, fromPreview);
    if (!scene->init()) {
        // The scene is not yet in the autorelease pool here, so its initial reference has to be
        // given up by hand.
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void BigGameScene::push(BigLevel* level, int sliceIndex) {
    if (BigGameScene* scene = create(level, sliceIndex, false))
        SceneStack::push(scene, kTransitionPushIn, kPushSeconds);
}

BigGameScene::BigGameScene(BigLevel* level, int sliceIndex, bool fromPreview)
    : level_(level), sliceIndex_(sliceIndex), fromPreview_(fromPreview) {}

BigGameScene::~BigGameScene() = default;

const BigSlice& BigGameScene::getSlice() const {
    return level_->getSlice(sliceIndex_);
}

// Shifts the board so that the slice sits in the middle of a 16 by 18 cell area. A slice at x 20
// with width 10 should begin in column (16 - 10) / 2 = 3, so the board moves left by 17 cells.
eng::Vec2 BigGameScene::boardOffsetFor(IRect b) {
    return {-kGridWidth * float(b.x - (16 - b.w) / 2), -kGridWidth * float(b.y - (18 - b.h) / 2)};
}

bool BigGameScene::init() {
    if (!BasicGame::init())
        return false;
    // The board comes first because it creates the drawer that createShapes fills.
    createBoard();
    createShapes();
    createHud();
    // A level with a single frame has nothing to animate and gets no timer.
    if (level_->getFrameCount() > 1)
        schedule([this](float) { nextAnimationFrame(); }, level_->getSpeed(), "animation");
    nimbo::onScreenView("big");
    nimbo::onEvent("Game_Enter", "src", "big");
    // The host's level calls take packaged level numbers; a slice goes by its name as an event.
    nimbo::onEvent("beginLevel", "level", statsName());
    AdManager::getInstance().showBigEnterAdIfReady();
    return true;
}

// Joins the level's store index and the zero-based slice index: the fourth slice of the first
// puzzle is "b_0_3".
std::string BigGameScene::statsName() const {
    return "b_" + std::to_string(level_->getStoreIndex()) + "_" + std::to_string(sliceIndex_);
}

void BigGameScene::createBoard() {
    const eng::Size screen = getScreenSize();
    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kBackgroundColor), screen.width, screen.height));
    board_ = eng::Node::create();
    board_->setCascadeOpacityEnabled(true);
    // With the offset on the board node, its children can be placed by their cells in the whole
    // picture rather than in the slice.
    board_->setPosition(boardOffsetFor(getSlice().getBounds()));
    addChild(board_.get(), kZBoard);
    piecesLayer_ = eng::Node::create();
    piecesLayer_->setCascadeOpacityEnabled(true);
    board_->addChild(piecesLayer_.get(), kZPieces);
    outline_ = eng::DrawNode::create();
    outline_->setLineWidth(kOutlineDrawWidth);
    // Around the centre of board cell (0, 0), in big-picture cells.
    getSlice().drawOutline(outline_.get(), IVec2(0, 0).toGL(), 1.f, kOutlineLineWidth, kOutlineShadow,
                           eng::Color4F::fromArgb(0xFFFFFFFF), eng::Color4F::fromArgb(0x23000000),
                           eng::Color4F::fromArgb(0x80DCE2EB), eng::Color4F::fromArgb(0xFFAFBCD1));
    board_->addChild(outline_.get(), kZOutline);
    drawer_ = SmallShapeDrawer::create();
    drawer_->setPosition(0.f, getSafeBottom());
    addChild(drawer_.get(), kZBoard);
}

void BigGameScene::createShapes() {
    const BigSlice& slice = getSlice();
    std::vector<SmallShape*> shuffled;
    for (size_t i = 0; i < slice.slices.size(); ++i) {
        // The piece gets a pointer into the level's own slice data, so that vector must not be
        // changed while the pieces exist.
        SmallShape* shape = SmallShape::create(&slice.slices[i]);
        if (!shape)
            continue;
        shape->setTag(int(i));
        // This list keeps the slice's order, which pickHintShape searches later; the shuffled copy
        // serves just to fill the drawer.
        allShapes_.emplace_back(shape);
        shuffled.push_back(shape);
    }
    shuffle(shuffled, sharedRandom());
    drawer_->setShapes(shuffled);
}

void BigGameScene::createHud() {
    addHudSlots();
    KPQButton* backButton = KPQButton::create("big/btn_back.png");
    backButton->setCallBack([this](KPQButton*) { confirmBack(); });
    backButton->doLayout();
    addChild(backButton, kZMenu, kTagBack);
    Align(backButton).leftMargin(0.f).topMargin(44.f);
}

// --- Scene life --------------------------------------------------------------------------------------------

void BigGameScene::onEnter() {
    BasicGame::onEnter();
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    listenToBoardTouches();
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        // The key is consumed even after the game has ended, so that a press during the change to
        // the overview does not reach another listener.
        event->stopPropagation();
        if (!gameOver)
            confirmBack();
    };
    events->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
    Sounds::playBackgroundMusic(true);
}

// Undoes what onEnter registered. Both run each time the scene leaves or returns to the screen, so
// listeners do not pile up.
void BigGameScene::onExit() {
    stopListeningToBoardTouches();
    if (keyListener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener_.get());
    keyListener_ = nullptr;
    BasicGame::onExit();
}

// Splits the time in two: over 0.5 seconds, the scene fades in during the first 0.25 while the
// board stays hidden, and the board appears for the rest. The drawer's slide takes the full time.
void BigGameScene::startEnterAnimation(float seconds) {
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    runAction(eng::FadeIn::create(seconds / 2));
    board_->setVisible(false);
    board_->runAction(eng::Sequence::create(eng::DelayTime::create(seconds / 2), eng::Show::create(),
                                            eng::FadeIn::create(seconds / 2)));
    // The resting place is read before the drawer is moved down, because the slide has to end
    // there.
    const eng::Vec2 at = drawer_->getPosition();
    drawer_->setPosition(at - eng::Vec2(0.f, kDrawerRise));
    drawer_->runAction(eng::EaseBackOut::create(eng::MoveTo::create(seconds, at)));
}

// The board disappears at once; what remains fades within half the given time.
void BigGameScene::startExitAnimation(float seconds) {
    setCascadeOpacityEnabled(true);
    board_->setVisible(false);
    runAction(eng::FadeOut::create(seconds / 2));
}

// --- Touches -----------------------------------------------------------------------------------------------

SmallShape* BigGameScene::findShape(eng::Vec2 worldPoint) const {
    // While a hint is shown only the hinted piece can be taken.
    if (hintShape_) {
        // A hinted piece still in the drawer is not picked up here, and no other board piece is
        // offered in its place.
        if (!hintShape_->isInDrawer() && hintShape_->containsPoint(worldPoint))
            return getHintShape();
        return nullptr;
    }
    // Where pieces overlap, the first match in child order is taken.
    for (const auto& child : piecesLayer_->getChildren())
        if (auto* shape = dynamic_cast<SmallShape*>(child.get()); shape && shape->containsPoint(worldPoint))
            return shape;
    return nullptr;
}

bool BigGameScene::onBoardTouchBegan(eng::Touch* touch) {
    SmallShape* shape = findShape(touch->getLocation());
    if (!shape)
        return false;
    selectShape(shape);
    return true;
}

// Lets the shared code in BasicGame reach this game's drawer through its base type.
BasicShapeDrawer* BigGameScene::getTray() const {
    return drawer_.get();
}

// --- Pieces on the board -----------------------------------------------------------------------------------

void BigGameScene::addShape(BasicShape* shape) {
    piecesLayer_->addChild(shape, SmallShape::kZNormal);
    // Frames advance only for pieces on the board, so a piece that joins later has to be brought
    // to the current one.
    shape->setAnimationFrame(animationFrame_, true);
    scheduleOnce([this](float) { checkResult(); }, kCheckResultDelay, "checkResult");
}

bool BigGameScene::isShapeInPlace(const SmallShape* shape) const {
    return shape->isInPlace();
}

// One hint at a time: a new one must wait until clearHint has removed the last.
bool BigGameScene::canShowHint() {
    return !hintShape_;
}

// Tests from cheap to costly: the drawer must be empty, then no piece may lie outside the slice,
// and then the cells are counted. A hint whose piece has reached its place is cleared first,
// whether or not the puzzle is done.
void BigGameScene::checkResult() {
    // A check can still be pending when the game ends, and must not end it a second time.
    if (gameOver)
        return;
    if (hintShape_ && isShapeInPlace(getHintShape()))
        clearHint();
    if (!drawer_->isEmpty())
        return;
    for (const auto& child : piecesLayer_->getChildren()) {
        auto* shape = dynamic_cast<SmallShape*>(child.get());
        // A piece need not be in its own place. Any arrangement inside the slice is accepted as
        // long as it passes coversSliceOnce.
        if (shape && !shape->isInPlace() && !shape->isInContainer(&getSlice()))
            return;
    }
    if (coversSliceOnce())
        showGameOver();
}

// Relies on checkResult having confirmed that the pieces lie within the slice. With no cell used
// twice and as many cells covered as the slice has, no gap can remain.
bool BigGameScene::coversSliceOnce() const {
    std::set<int32_t> covered;
    for (const auto& child : piecesLayer_->getChildren()) {
        auto* shape = dynamic_cast<const SmallShape*>(child.get());
        if (!shape)
            continue;
        // Moves each cell from its place in the picture to where the piece lies now. With origin
        // (4, 2) and location (7, 3), cell (5, 2) lands on (8, 3). A failed insert means that two
        // pieces overlap.
        for (IVec2 cell : shape->getSlice()->getCells())
            if (!covered.insert((shape->getLocation() + (cell - shape->getOrigin())).key()).second)
                return false;
    }
    return covered.size() == getSlice().getPixelCount();
}

void BigGameScene::solveNow() {
    if (gameOver)
        return;
    clearHint();
    putShapesInPlace(allShapes_);
    // Called directly so that the result does not depend on the delayed check.
    checkResult();
}

// --- Hints -------------------------------------------------------------------------------------------------

SmallShape* BigGameScene::pickHintShape() const {
    // Pieces still in the drawer come first; once it is empty, the first misplaced piece in slice
    // order is chosen. Null means that each piece is already in place.
    if (!drawer_->isEmpty())
        return drawer_->getShapes().front();
    for (const auto& shape : allShapes_)
        if (!isShapeInPlace(shape.get()))
            return shape.get();
    return nullptr;
}

void BigGameScene::showHint() {
    if (!canShowHint())
        return;
    SmallShape* shape = pickHintShape();
    if (!shape)
        return;
    eng::Node* ghost = shape->createGhost();
    // The ghost marks where the piece belongs, not where it lies now. The finger needs the same
    // spot in world coordinates, hence the conversion below.
    ghost->setPosition(shape->boardPosition(shape->getOrigin()));
    startHint(shape, ghost);
    runHintFinger(board_->convertToWorldSpace(ghost->getPosition()));
    // Reported after the early returns, so a request that shows no hint is not counted as one.
    nimbo::onEvent("hint");
    nimbo::useItem("hint", 1, kHintPrice);
}

void BigGameScene::revealResult() {
    constexpr float kSide = 444.f;
    if (BigSliceThumb* thumb = BigSliceThumb::create(&getSlice(), {kSide, kSide})) {
        thumb->startAnimating();
        showRevealPicture(thumb, level_->getDesc());
    }
}

// --- Animation ---------------------------------------------------------------------------------------------

void BigGameScene::nextAnimationFrame() {
    const int frames = level_->getFrameCount();
    if (frames < 2)
        return;
    // Wraps around at the end: three frames run 0, 1, 2, 0.
    animationFrame_ = (animationFrame_ + 1) % frames;
    for (const auto& child : piecesLayer_->getChildren())
        if (auto* shape = dynamic_cast<SmallShape*>(child.get()); shape && !shape->isSelected())
            shape->setAnimationFrame(animationFrame_, true);
}

// --- Completion --------------------------------------------------------------------------------------------

void BigGameScene::showGameOver() {
    // Set before anything else so that the back button, the back key and pending checks do nothing
    // from here on.
    gameOver = true;
    Sounds::playEffect(Sounds::kWin);
    clearHint();
    // Moving the reference out empties selectedShape_, while the local one keeps the piece alive
    // until it has been put down where it is.
    if (eng::RefPtr<BasicShape> held = std::move(selectedShape_)) {
        held->setDest(held->getLocation());
        held->setSelected(false);
    }
    // The index is zero-based and the count is not: finishing slice 2 stores 3. This has to
    // precede gameOverStats, which asks whether the level is now finished, and the overview built
    // from the same level.
    level_->setFinishCount(sliceIndex_ + 1);
    gameOverStats();
    BigPreviewScene* overview = BigPreviewScene::create(level_.get(), sliceIndex_);
    if (!overview) {
        // Without an overview to show, the player still leaves the finished puzzle.
        SceneStack::back();
        return;
    }
    eng::Director::getInstance()->replaceScene(
        createTransition(kTransitionDelay, kOverviewSeconds, overview));
    setCascadeOpacityEnabled(true);
    board_->setVisible(false);
    runAction(eng::FadeOut::create(kFadeOutSeconds));
    overview->startEnterAnimation(kOverviewSeconds);
}

void BigGameScene::gameOverStats() {
    nimbo::onEvent("Game_Clear", "src", "big");
    nimbo::onEvent("finishLevel", "level", statsName());
    if (level_->isFinished())
        nimbo::onEvent("Big_Puzzle_finish");
    // Just the first puzzle in the store has these milestones. Slice indices start at 0, so index
    // 3 is reported as the fourth, and index 4 as all.
    if (level_->getStoreIndex() == 0) {
        if (sliceIndex_ == 0)
            nimbo::onEvent("Burger_clear_1");
        else if (sliceIndex_ == 3)
            nimbo::onEvent("Burger_clear_4");
        else if (sliceIndex_ == 4)
            nimbo::onEvent("Burger_clear_all");
    }
}

// --- Leaving -----------------------------------------------------------------------------------------------

void BigGameScene::confirmBack() {
    if (!gameOver)
        askBeforeLeaving();
}

// Leaves the scene whether or not the puzzle is done; cancel and fail events are sent for an
// unfinished one only. The home track replaces the puzzle track before the scene changes.
void BigGameScene::back() {
    if (!gameOver) {
        const bool hasHint = hasHintAtHand();
        nimbo::onEvent("Game_Cancel", {"src", "big", "hasHint", hasHint ? "Y" : "N"});
        nimbo::onEvent("failLevel", "level", statsName());
    }
    Sounds::playBackgroundMusic(false);
    if (fromPreview_) {
        // A game opened from the overview returns to a newly built one, with -1 in place of the
        // slice index that showGameOver passes. If it cannot be built, the ordinary way back is
        // used.
        if (BigPreviewScene* overview = BigPreviewScene::create(level_.get(), -1)) {
            eng::Director::getInstance()->replaceScene(
                createTransition(kTransitionPopOut, kPushSeconds, overview));
            return;
        }
    }
    SceneStack::back();
}

} // namespace game
