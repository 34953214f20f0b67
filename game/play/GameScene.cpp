/*
 * Runs one level's play from opening to leaving, and owns the pieces, the board, the tray and the
 * clock. A scene is made in two steps: a bare constructor, then init, which builds the board
 * before the pieces that go into it and starts the timers. Moves by the player arrive through
 * addShape and end in checkResult, which either saves the puzzle or hands over to showGameOver.
 * The flags gameOver and left_ decide what later callbacks may still do, above all whether the
 * puzzle is saved again. Drawing goes through visit, which first works out what is hidden this
 * frame from the pieces at rest and the results layer.
 */
#include "game/play/GameScene.h"

#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/model/Random.h"
#include "game/play/BasicShapeDrawer.h"
#include "game/play/BoardBackdrop.h"
#include "game/play/BrickAnimation.h"
#include "game/play/CutOutNode.h"
#include "game/play/CommentButton.h"
#include "game/play/GameOverLayer.h"
#include "game/play/HintAdBox.h"
#include "game/play/HintWizardLayer.h"
#include "game/play/KeyboardPlay.h"
#include "game/play/NavUserWidget.h"
#include "game/play/PiecesLayer.h"
#include "game/play/PreviewWizardLayer.h"
#include "game/play/RevealDialog.h"
#include "game/play/Shape.h"
#include "game/play/ShapeDrawer.h"
#include "game/ui/Align.h"
#include "game/ui/CellSprites.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelOutline.h"
#include "game/ui/SceneStack.h"
#include "game/ui/WaitingDialog.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace game {
namespace {

// Finish counts that get an event of their own, named by the number. Counts 1 and 3 are handled
// apart in gameOverStats, so they are not listed here.
constexpr int kFirstClearMilestones[] = {5, 7, 12, 18, 24, 30, 36, 42, 48, 54, 60};
constexpr uint32_t kTitleColor = 0xFF333333;
// What a hint is worth in coins, for the analytics of a hint used.
constexpr int kHintPrice = 50;
constexpr int kStageTitle = 301; // "STAGE - %d"

// Distribution channels on which pictures stay still until they are solved.
bool animatesOnlyWhenSolved(const std::string& channel) {
    return channel == "C3839" || channel == "C4399" || channel == "TAP";
}

eng::Size screenSize() {
    return eng::Director::getInstance()->getVisibleSize();
}

} // namespace

// --- Opening -----------------------------------------------------------------------------------------------

void GameScene::open(LevelData* level) {
    // A null level is ignored. With the picture attached the scene is pushed before this returns;
    // otherwise it is pushed from the load callback.
    if (!level)
        return;
    if (level->data) {
        if (GameScene* scene = create(level))
            SceneStack::push(scene, kTransitionFade, kOpenFadeSeconds);
        return;
    }
    // Packaged pictures come from the archive at once; others may take a download.
    const bool wait = !level->isBuiltin();
    if (wait)
        WaitingDialog::show();
    // The callback holds its own reference to the level, so the level outlives a load that ends
    // after the caller has let go of it. The waiting dialog is dismissed before the result is
    // looked at, so a failed load does not leave it on the screen.
    level->loadData([keep = eng::RefPtr<LevelData>(level), wait](bool ok) {
        if (wait)
            WaitingDialog::dismiss();
        if (!ok)
            return;
        if (GameScene* scene = create(keep.get()))
            SceneStack::push(scene, kTransitionFade, kOpenFadeSeconds);
    });
}

// Returns null without a picture or when init fails; in the latter case the reference from
// construction is released here. On success the scene is autoreleased, so a caller that wants to
// keep it must retain it.
GameScene* GameScene::create(LevelData* level) {
    if (!level || !level->data)
        return nullptr;
    auto* scene = new GameScene(level);
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Lends the saved state to init through resume_, where createShapes reads it instead of shuffling.
// The pointer is cleared straight after init, on failure too, because the scene does not own the
// state and must not look at it later.
GameScene* GameScene::createResumed(const PlayProgress::State& state) {
    if (!state.level || !state.level->data || !PlayProgress::isValid(state))
        return nullptr;
    auto* scene = new GameScene(state.level.get());
    scene->resume_ = &state;
    const bool ok = scene->init();
    scene->resume_ = nullptr;
    if (!ok) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

GameScene::GameScene(LevelData* level) : level_(level), keyboard_(std::make_unique<KeyboardPlay>(this)) {}

// Defined here because the header only declares KeyboardPlay, and destroying the unique_ptr needs
// the complete type.
GameScene::~GameScene() = default;

// The order matters: createBoard makes the tray and the pieces layer that createShapes fills, and
// startAnimating needs frameCount_ and the pieces. The first save comes last, once a resumed
// arrangement and its time are back in place.
bool GameScene::init() {
    if (!BasicGame::init())
        return false;
    frameCount_ = level_->getFrameCount();
    level_->loadWorldTime();
    createBoard();
    createShapes();
    createMenu();
    addStars();
    startAnimating();
    scheduleUpdate();
    sendEnterStats();
    // The video offer is not scheduled at all in a scene that opened with a tip.
    if (!showWizard())
        scheduleAdBox();
    schedule([this](float) { PlayProgress::save(this); }, kSaveInterval, "save");
    PlayProgress::save(this);
    return true;
}

void GameScene::scheduleAdBox() {
    // The timer keeps running after the level is solved; the test at the top of the callback is
    // what stops further offers. A tick without a ready video is skipped, and the next one tries
    // again.
    schedule(
        [this](float) {
            if (gameOver || !AdManager::getInstance().isReady(HintAdBox::kAdUnit))
                return;
            nimbo::onEvent("Stage_pet_show");
            // It comes from either side, at random.
            if (HintAdBox* box = HintAdBox::create(randomBelow(sharedRandom(), 101) > 50))
                addChild(box, kZMenu, kTagAdBox);
        },
        kAdBoxInterval, eng::Scheduler::kRepeatForever, kAdBoxDelay, "adbox");
}

// The setting is written before the tip is created, so each tip comes up once, even if the player
// leaves without following it. Players' levels are turned away first, since their index must not
// be matched against the packaged ones.
bool GameScene::showWizard() {
    if (!level_->isBuiltin())
        return false;
    const int index = level_->getIndex();
    eng::Node* wizard = nullptr;
    int button = 0;
    if (index == kHintWizardLevel && !Settings::getBool(Settings::kHintWizard, false)) {
        Settings::set(Settings::kHintWizard, true);
        wizard = HintWizardLayer::create();
        button = kTagHintButton;
    } else if (index == kPreviewWizardLevel && !Settings::getBool(Settings::kPreviewWizard, false)) {
        Settings::set(Settings::kPreviewWizard, true);
        wizard = PreviewWizardLayer::create();
        button = kTagPreviewButton;
    }
    if (!wizard)
        return false;
    addChild(wizard, kZWizard, kTagWizard);
    // The button the tip is about is lifted one step above it, to 201 over the tip's 200, so that
    // it is drawn over the tip. removeWizard undoes this.
    if (eng::Node* highlighted = getChildByTag(button))
        highlighted->setLocalZOrder(kZWizard + 1);
    return true;
}

void GameScene::removeWizard() {
    eng::Node* wizard = getChildByTag(kTagWizard);
    if (!wizard)
        return;
    // Which button was lifted is not remembered, so both are set back to the common order.
    wizard->removeFromParent();
    for (int tag : {kTagHintButton, kTagPreviewButton})
        if (eng::Node* button = getChildByTag(tag))
            button->setLocalZOrder(kZHelpButtons);
}

void GameScene::createBoard() {
    const eng::Size screen = screenSize();
    // Made first because the backdrop takes it as well. It may be null, and outline_ then stays
    // null, which makes updateCoveredCells return at once.
    LevelOutline* outline = LevelOutline::create(level_.get(), LevelOutline::kStyleBoard, {});
    // Drawn around the board's cells and above the tray's panel, which cover the rest.
    backdrop_ = BoardBackdrop::create(eng::Color4B::fromArgb(kBackgroundColor), screen,
                                      BasicShapeDrawer::getTrayHeight(), outline);
    addChild(backdrop_.get());
    board_ = eng::Node::create();
    addChild(board_.get(), kZBoard);
    piecesLayer_ = PiecesLayer::create();
    board_->addChild(piecesLayer_.get(), kZPieces);
    drawer_ = ShapeDrawer::create();
    addChild(drawer_.get(), kZBoard);
    if (outline)
        board_->addChild(outline, kZOutline);
    outline_ = outline;
}

// Reaches the pieces through allShapes_ and the pieces layer, so it needs a scene that has been
// through init. The covered cells and picture holes are not touched here: the next visit finds the
// flag and empties them.
void GameScene::setPlainDrawing(bool plain) {
    plainDrawing_ = plain;
    static_cast<PiecesLayer*>(piecesLayer_.get())->setDrawsRuns(!plain);
    for (const auto& shape : allShapes_)
        shape->setCropsGlow(!plain);
}

// The steps depend on each other: updatePictureHoles uses the block that updateCoveredCells finds,
// and the holes must be set before they are asked for below. Children under the results are hidden
// only while the base class draws, then shown again.
void GameScene::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                      uint32_t parentFlags) {
    if (!isVisible())
        return;
    updateCoveredCells();
    updatePictureHoles(renderer, parentToWorld);
    // Once the results' colour covers all that the frame shows, what lies under it is left out.
    hiddenUnderResults_.clear();
    if (!plainDrawing_ && resultsCoverFrame(renderer, parentToWorld)) {
        // The colour around the picture's holes and the picture cover the screen together.
        if (!gameOverLayer_->getUnderPicture()->getHoles().empty())
            renderer.declareSurfaceCovered();
        // Only children visible at this moment are noted, so one that was hidden for its own
        // reasons is not switched on after the drawing. The list holds plain pointers and is
        // emptied before the visit ends.
        for (const auto& child : getChildren())
            if (child->isVisible() && child->getLocalZOrder() < gameOverLayer_->getLocalZOrder()) {
                child->setVisible(false);
                hiddenUnderResults_.push_back(child.get());
            }
        // The board's cells keep the colour they were given over the backdrop.
        if (backdrop_ && backdrop_->getParent() == this)
            backdrop_->syncOutline();
    }
    BasicGame::visit(renderer, parentToWorld, parentFlags);
    for (eng::Node* node : hiddenUnderResults_)
        node->setVisible(true);
    hiddenUnderResults_.clear();
}

bool GameScene::resultsCoverFrame(const eng::Renderer& renderer,
                                  const eng::AffineTransform& parentToWorld) const {
    const eng::Rect* shown = renderer.visibleWorld();
    if (!shown || !gameOverLayer_ || gameOverLayer_->getParent() != this || !gameOverLayer_->coversScreen())
        return false;
    // The part of the world the frame shows, in the layer's space, lies inside its colour (the screen's
    // rectangle at its origin). Moved or scaled, as by a transition, the scene's edges may show.
    const eng::AffineTransform t =
        parentToWorld * getNodeToParentTransform() * gameOverLayer_->getNodeToParentTransform();
    // Nonzero b or c means rotation or shear, for which comparing two corners proves nothing. The
    // negated comparisons refuse zero, mirrored and NaN scales, so the divisions below have a
    // positive divisor.
    if (t.b != 0.f || t.c != 0.f || !(t.a > 0.f) || !(t.d > 0.f))
        return false;
    const eng::Size size = gameOverLayer_->getCoveredSize();
    // Takes the frame's edges back into the layer's space. With a scale of 0.5, a shift of 100 and
    // a frame starting at 0, x0 is (0 - 100) / 0.5 = -200: the frame shows 200 units left of the
    // colour, so the answer is no.
    const float x0 = (shown->minX() - t.tx) / t.a, x1 = (shown->maxX() - t.tx) / t.a;
    const float y0 = (shown->minY() - t.ty) / t.d, y1 = (shown->maxY() - t.ty) / t.d;
    return x0 >= 0.f && y0 >= 0.f && x1 <= size.width && y1 <= size.height;
}

// Compares the pieces at rest and their locations with those of the last change, and rebuilds the
// cell list only when they differ. Picking up, moving or setting down a piece changes that list.
// In plain drawing the new list stays empty, which uncovers all cells.
void GameScene::updateCoveredCells() {
    if (!outline_)
        return;
    // The pieces share the outline's space only while their layer lies on the board as it was made.
    restingNow_.clear();
    if (!plainDrawing_ && piecesLayer_->getParent() == outline_->getParent() && piecesLayer_->isVisible() &&
        piecesLayer_->getNodeToParentTransform() == outline_->getNodeToParentTransform()) {
        for (const auto& shape : allShapes_)
            if (shape->getParent() == piecesLayer_.get() && shape->isAtRestOnBoard())
                restingNow_.emplace_back(shape.get(), shape->getLocation());
    }
    if (restingNow_ == resting_)
        return;
    // Swapped instead of copied, so both vectors keep their storage from frame to frame.
    std::swap(resting_, restingNow_);
    std::vector<IVec2> cells;
    // A cell counts as hidden only where the piece is opaque in that cell at all times and the
    // picture has a cell there. Anything less would leave a gap where the outline skips its own
    // cell.
    for (const auto& [shape, location] : resting_) {
        const std::vector<IVec2>& offsets = shape->getOffsets();
        for (size_t i = 0; i < offsets.size(); ++i)
            if (shape->isCellAlwaysOpaque(i) && !level_->isEmptyAt(location + offsets[i]))
                cells.push_back(location + offsets[i]);
    }
    // Two pieces may lie over the same cell, so (2,3) can be listed twice. Sorting brings equal
    // cells together, which std::unique needs to drop the repeats.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    outline_->setCoveredCells(cells);
    coveredBlock_ = BasicShape::largestBlock(cells);
}

void GameScene::updatePictureHoles(const eng::Renderer& renderer, const eng::AffineTransform& parentToWorld) {
    if (!gameOverLayer_ || gameOverLayer_->getParent() != this)
        return;
    // Starts empty and is handed over at the end whatever the tests say, so a hole from an earlier
    // frame is withdrawn as soon as its conditions no longer hold.
    std::vector<eng::Rect> holes;
    // The picture drawn after the results' colour and light, its resting pieces' opaque cells in place.
    if (!plainDrawing_ && !resting_.empty() && coveredBlock_.w > 0 &&
        board_->isVisible() && piecesLayer_->isVisible() &&
        board_->getLocalZOrder() > gameOverLayer_->getLocalZOrder() && renderer.visibleWorld()) {
        const eng::AffineTransform t = parentToWorld * getNodeToParentTransform() *
                                       board_->getNodeToParentTransform() *
                                       piecesLayer_->getNodeToParentTransform();
        if (t.b == 0.f && t.c == 0.f && t.a > 0.f && t.d > 0.f) {
            const eng::Rect r = coveredBlock_.toGL();
            // Two opposite corners are enough because the transform only scales and shifts. With
            // both scales positive p0 stays the lower corner, so the width and height below are
            // not negative.
            const eng::Vec2 p0 = t.apply({r.minX(), r.minY()}), p1 = t.apply({r.maxX(), r.maxY()});
            holes.push_back({p0.x, p0.y, p1.x - p0.x, p1.y - p0.y});
        }
    }
    gameOverLayer_->setPictureHoles(std::move(holes));
}

void GameScene::createShapes() {
    std::vector<ShapeData>& pieces = level_->getShapes();
    std::vector<Shape*> shuffled;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Shape* shape = Shape::create(&pieces[i]);
        if (!shape)
            continue;
        // The tag is the piece's index in the level's list. showHint passes it to createHint,
        // which looks the piece data up by it.
        shape->setTag(int(i));
        allShapes_.emplace_back(shape);
        shuffled.push_back(shape);
    }
    if (resume_) {
        // Taken up again: the tray in its order, the board as it was, the time so far.
        std::vector<Shape*> tray;
        // The indices are used unchecked: createResumed lets only a state through that
        // PlayProgress::isValid accepts.
        for (int piece : resume_->tray)
            tray.push_back(allShapes_[size_t(piece)].get());
        drawer_->setShapes(tray);
        // Placed pieces go straight into the layer and not through addShape, so restoring them
        // does not schedule a result check for each.
        for (const PlayProgress::PlacedPiece& placed : resume_->board) {
            Shape* shape = allShapes_[size_t(placed.piece)].get();
            shape->setInDrawer(false);
            piecesLayer_->addChild(shape, Shape::kZNormal);
            shape->placeAt({placed.x, placed.y});
        }
        // The clock goes on from the saved time, since update only adds to it.
        finishTime_ = resume_->time;
        return;
    }
    // Every play starts with the pieces in a new order.
    shuffle(shuffled, sharedRandom());
    drawer_->setShapes(shuffled);
}

void GameScene::createMenu() {
    KPQButton* backButton = KPQButton::create("nav/back.png");
    backButton->setCallBack([this](KPQButton*) { confirmBack(); });
    if (level_->isBuiltin()) {
        backButton->setText(getTitle(), 32.f, eng::Color4B::fromArgb(kTitleColor));
        backButton->setTextAlign(KPQButton::kHorizontal);
        backButton->setTextMargin(-12.f);
    }
    backButton->doLayout();
    addChild(backButton, kZMenu);
    Align(backButton).leftMargin(0.f).top(44.f);
    if (level_->user) {
        if (NavUserWidget* author = NavUserWidget::create(level_->user.get(), 0)) {
            addChild(author, kZMenu);
            Align(author).leftMargin(72.f).top(44.f);
        }
    }
    // Players' levels can be discussed while playing them.
    if (!level_->isBuiltin() && !level_->isTestPlay) {
        if (CommentButton* comments = CommentButton::createInGame(level_.get())) {
            comments->setPosition(screenSize().width / 2, kHelpButtonY);
            addChild(comments, kZMenu, kTagCommentButton);
        }
    }
    createHud();
}

void GameScene::createHud() {
    addHudSlots();
}

// For packaged levels beginLevel is answered later by finishLevel in gameOverStats or by failLevel
// in back.
void GameScene::sendEnterStats() {
    if (level_->isBuiltin())
        nimbo::beginLevel(level_->getIndex());
    nimbo::onScreenView("game");
    nimbo::onEvent("Game_Enter", "src", getDataSourceName(level_->getSourceType()));
}

std::string GameScene::getTitle() const {
    if (!level_->isBuiltin())
        return {};
    return L_STR2(kStageTitle, level_->getIndex() + 1);
}

// --- Scene life --------------------------------------------------------------------------------------------

void GameScene::onEnter() {
    BasicGame::onEnter();
    listenToBoardTouches();
    // The back key asks like the back button.
    keyListener_ = eng::EventListenerKeyboard::create();
    // Ordinary keys act when pressed, and the event is stopped only if the keyboard play made use
    // of the key. The back key is left alone here because it acts on release.
    keyListener_->onKeyPressed = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack && keyboard_->onKey(key))
            event->stopPropagation();
    };
    keyListener_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        event->stopPropagation();
        // A piece in the keyboard's hand goes back first; once solved the results screen has the say (it
        // keeps the key to itself).
        if (!keyboard_->cancel() && !gameOver)
            confirmBack();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyListener_.get(), this);
    Sounds::playBackgroundMusic(true);
}

void GameScene::onEnterTransitionDidFinish() {
    BasicGame::onEnterTransitionDidFinish();
    // The first packaged level is the guided one: its hints come by themselves.
    if (needWizard() && !gameOver)
        showHint();
}

// Besides starting the first hint, this makes checkResult bring the next one when a hinted piece
// is in place, and keeps those hints out of the hint statistics.
bool GameScene::needWizard() const {
    return level_->isBuiltin() && level_->getIndex() == 0;
}

void GameScene::onExit() {
    // Closing the game takes the scene down without leaving it: keep the puzzle to take up again.
    if (!gameOver && !left_)
        PlayProgress::save(this);
    stopListeningToBoardTouches();
    if (keyListener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener_.get());
    // onEnter makes a new listener each time, so leaving and coming back does not leave two of
    // them registered.
    keyListener_ = nullptr;
    BasicGame::onExit();
}

void GameScene::update(float dt) {
    if (!gameOver)
        finishTime_ += dt;
}

// --- Touches on the board ----------------------------------------------------------------------------------

BasicShapeDrawer* GameScene::getTray() const {
    return drawer_.get();
}

bool GameScene::onBoardTouchBegan(eng::Touch* touch) {
    // The first child that contains the point wins, and the loop ends there, so where pieces
    // overlap one touch picks up one of them.
    for (const auto& child : piecesLayer_->getChildren()) {
        auto* shape = dynamic_cast<Shape*>(child.get());
        if (shape && shape->containsPoint(touch->getLocation())) {
            selectShape(shape);
            break;
        }
    }
    return true;
}

// --- Pieces on the board -----------------------------------------------------------------------------------

void GameScene::addShape(BasicShape* shape) {
    piecesLayer_->addChild(shape, Shape::kZNormal);
    // The check runs after a delay, not within the move itself. If the level has been solved by
    // then, checkResult returns at once.
    scheduleOnce([this](float) { checkResult(); }, kCheckResultDelay, "checkResult");
}

// Stricter than the test for a solved level: two pieces of equal outline in each other's places
// can win the game, yet neither is in place here. Hints go by this test.
bool GameScene::isShapeInPlace(const Shape* shape) const {
    return shape->getLocation() == shape->getData()->offset;
}

bool GameScene::canShowHint() {
    return !hintShape_;
}

// Goes from the cheap tests to the costly one: the tray, then each piece inside the picture, then
// the exact cover. Each way out without a win saves the puzzle, so a move is on record before the
// next timed save.
void GameScene::checkResult() {
    if (gameOver)
        return;
    if (hintShape_ && isShapeInPlace(getHintShape())) {
        clearHint();
        if (needWizard())
            showHint();
    }
    if (!drawer_->isEmpty()) {
        PlayProgress::save(this);
        return;
    }
    for (const auto& child : piecesLayer_->getChildren()) {
        auto* shape = dynamic_cast<Shape*>(child.get());
        if (shape && !shape->isInContainer(level_.get())) {
            PlayProgress::save(this);
            return;
        }
    }
    if (!coversPictureOnce()) {
        PlayProgress::save(this);
        return;
    }
    showGameOver();
}

// Gathers the cells of the board pieces in a set and fails at the first cell met twice. The rest
// is a comparison of counts: with 10 picture cells, 9 covered ones fail and 10 pass.
bool GameScene::coversPictureOnce() const {
    std::set<std::pair<int, int>> covered;
    for (const auto& child : piecesLayer_->getChildren()) {
        auto* shape = dynamic_cast<const Shape*>(child.get());
        if (!shape)
            continue;
        for (const BlockData& block : shape->getData()->blocks) {
            const IVec2 cell = shape->getLocation() + block.position();
            if (!covered.emplace(cell.x, cell.y).second)
                return false;
        }
    }
    size_t cells = 0;
    level_->visit([&cells](IVec2) { ++cells; });
    // Equal counts prove a full cover only because checkResult has already made sure that each
    // piece lies inside the picture. Called on its own, this would also accept the right number of
    // cells in the wrong places.
    return covered.size() == cells;
}

// Ends any hint first, then runs the check directly instead of waiting for the delay that addShape
// uses.
void GameScene::solveNow() {
    if (gameOver)
        return;
    clearHint();
    putShapesInPlace(allShapes_);
    checkResult();
}

// --- Hints ----------------------------------------------------------------------------------------------

void GameScene::showHint() {
    removeWizard();
    Shape* shape = pickHintShape();
    if (!shape)
        return;
    // The old translucent copy is taken off before startHint gets the new one, or both would be on
    // the board.
    if (hintNode_)
        hintNode_->removeFromParent();
    startHint(shape, createHint(shape->getTag()));
    updateHintFinger();
    // Saved here because a hint can itself change the arrangement, by sending pieces in its way
    // back to the tray.
    PlayProgress::save(this);
    if (!needWizard()) {
        nimbo::onEvent("hint");
        nimbo::useItem("hint", 1, kHintPrice);
    }
}

void GameScene::revealResult() {
    removeWizard();
    RevealDialog::show(level_.get());
}

// With an empty tray the search runs in piece order. If each piece is in place already, the
// current hint's piece is returned, which is null when there is none; showHint then does nothing
// more.
Shape* GameScene::pickHintShape() const {
    if (!drawer_->isEmpty())
        return drawer_->getShapes().front();
    for (const auto& shape : allShapes_)
        if (!isShapeInPlace(shape.get()))
            return shape.get();
    return getHintShape();
}

eng::Node* GameScene::createHint(int index) {
    const ShapeData& data = level_->getShapes().at(size_t(index));
    const IRect bounds = data.getBounds();
    eng::Node* node = eng::Node::create();
    node->setPosition(data.offset.toGL());
    // The size is what updateHintFinger aims by. For a piece 3 cells wide and 2 high the finger
    // points 1.5 and 1 grid widths in from the copy's position.
    node->setContentSize({bounds.w * kGridWidth, bounds.h * kGridWidth});
    node->setTag(index);
    for (const BlockData& block : data.blocks) {
        int color = block.colorAt(0);
        // A block without colours, or with an index above the highest one, gets no translucent
        // cell. The node still has its full size, so the finger's aim does not change.
        if (block.colors.empty() || color > kMaxColorIndex)
            continue;
        if (eng::Sprite* cell = eng::Sprite::createWithSpriteFrameName(getColorRes(color))) {
            cell->setPosition(block.x * kGridWidth, block.y * kGridWidth);
            cell->setOpacity(Shape::kGhostOpacity);
            node->addChild(cell);
        }
    }
    return node;
}

void GameScene::updateHintFinger() {
    if (!hintShape_ || !hintNode_)
        return;
    const eng::Size size = hintNode_->getContentSize();
    // The position is relative to the parent, so the parent does the conversion and the copy must
    // have been added to one by now.
    runHintFinger(hintNode_->getParent()->convertToWorldSpace(hintNode_->getPosition()) +
                  eng::Vec2(size.width / 2, size.height / 2));
}

// --- Animation ---------------------------------------------------------------------------------------------

void GameScene::startAnimating() {
    // Called from init and again from showGameOver. On channels that hold the picture still, the
    // first call returns below and the second gets through because gameOver is set by then.
    // Elsewhere the isScheduled test keeps the second call from scheduling the timer again.
    if (frameCount_ < 2)
        return;
    if (!gameOver && animatesOnlyWhenSolved(nimbo::getChannel()))
        return;
    if (isScheduled("animation"))
        return;
    schedule([this](float) { nextAnimationFrame(); }, level_->getSpeed(), "animation");
}

void GameScene::nextAnimationFrame() {
    // Wraps at the end: with 3 frames it goes 0, 1, 2, 0. startAnimating schedules this only for
    // two frames or more, so the divisor is not zero. All pieces get the same frame and stay in
    // step.
    animationFrame_ = (animationFrame_ + 1) % frameCount_;
    for (const auto& shape : allShapes_)
        shape->setAnimationFrame(animationFrame_, false);
}

// --- Completion --------------------------------------------------------------------------------------------

void GameScene::showGameOver() {
    Sounds::playEffect(Sounds::kWin);
    gameOver = true;
    removeWizard();
    // The timer is stopped before the save is cleared, or its next tick would write the solved
    // puzzle back.
    unschedule("save");
    PlayProgress::clear();
    // A piece still in the player's hand goes back to where it lay.
    if (eng::RefPtr<BasicShape> held = std::move(selectedShape_)) {
        held->setDest(held->getLocation());
        held->setSelected(false);
    }
    // Must be read before setFinished below, after which the level would count as finished
    // already.
    isFirstClear_ = !StateManager::getInstance().isFinished(level_->id);
    unscheduleUpdate();
    startAnimating();
    // A trial play of a drawing is no finish of the published level it may keep the id of: no best time,
    // no upload, no finish counted.
    if (!level_->isTestPlay)
        StateManager::getInstance().setFinished(level_.get(), finishTime_, true);
    gameOverStats();
    gameOverLayer_ = GameOverLayer::create(this);
    showGameOverContentAnimation();
}

void GameScene::gameOverStats() {
    const LevelDataSourceType type = level_->getSourceType();
    nimbo::onEvent("Game_Clear", "src", getDataSourceName(type));
    if (type == LevelDataSourceType::Builtin)
        nimbo::onEvent("Stage_clear");
    else if (type == LevelDataSourceType::Trending || type == LevelDataSourceType::Recent)
        nimbo::onEvent("Hot_finish");
    else if (type == LevelDataSourceType::Daily)
        dailyClearStats();
    if (level_->isBuiltin())
        nimbo::finishLevel(level_->getIndex());
    // The milestones count recorded finishes, and a trial play records none: it would repeat the
    // milestone of the finishes there are.
    if (level_->isTestPlay)
        return;

    // This count already includes the present finish, because showGameOver records it before
    // calling here.
    const int n = StateManager::getInstance().getFinishCount();
    if (isFirstClear_) {
        if (n == 1) {
            nimbo::onEvent("Game_clear_1");
            return;
        }
        if (n == 3) {
            nimbo::onEvent("Game_clear_3");
            return;
        }
        // A first clear that brings the count to 7 sends Game_clear_7 and then Game_clear_gt_5 as
        // well. Counts 1 and 3 returned above with their single event, and a repeated clear sends
        // only the last one, from a count of 5 on.
        if (std::find(std::begin(kFirstClearMilestones), std::end(kFirstClearMilestones), n) !=
            std::end(kFirstClearMilestones))
            nimbo::onEvent("Game_clear_" + std::to_string(n));
    }
    if (n >= 5)
        nimbo::onEvent("Game_clear_gt_5");
}

void GameScene::dailyClearStats() {
    // Compares the level objects themselves, so the played level must be the very one the manager
    // holds for today.
    nimbo::onEvent(level_.get() == LevelManager::getInstance().getToday() ? "Daily_today_clear"
                                                                          : "Daily_unlocked_clear");
    auto* month = dynamic_cast<DailyPack*>(level_->source);
    if (!month)
        return;
    // At most one event is sent, the complete month taking precedence over the counts of 10 and 5.
    if (month->isAllDone())
        nimbo::onEvent("Daily_month_clear");
    else if (month->getFinishCount() == 10)
        nimbo::onEvent("Daily_clear_10");
    else if (month->getFinishCount() == 5)
        nimbo::onEvent("Daily_clear_5");
}

void GameScene::showGameOverContentAnimation() {
    // Lifts the picture out of its usual order. updatePictureHoles cuts a hole only when the board
    // stands above the results layer.
    board_->setLocalZOrder(kZBoardZoomed);
    const eng::Rect r = level_->getBounds().toGL();
    const eng::Vec2 m(r.midX(), r.midY());
    const eng::Size screen = screenSize();
    const eng::Vec2 target(screen.width / 2, screen.height / 2 + kZoomRaise);
    // The tighter side decides, and 1 keeps small pictures at their size. A picture of 1048 by 588
    // gives 0.5 and 1, so s is 0.5.
    const float s = std::min({kZoomWidth / r.size.width, kZoomHeight / r.size.height, 1.f});
    // The picture's centre stays on the target point at every scale of the bounce.
    auto at = [&](float k) { return target - m * k; };
    const float delay = 0.04f;
    board_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::ScaleTo::create(0.12f, 0.5f),
                                            eng::ScaleTo::create(0.16f, 1.3f),
                                            eng::ScaleTo::create(0.2f, s)));
    // Has the same delay and durations as the scaling above, and must keep them. Position and
    // scale then change in step, and since at(k) is linear in k the centre rests on the target
    // between the key scales too. For a centre at (300, 200) and a scale of 0.5 the board goes to
    // the target less (150, 100).
    board_->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(0.12f, at(0.5f)),
                              eng::MoveTo::create(0.16f, at(1.3f)), eng::MoveTo::create(0.2f, at(s))));
}

// --- Leaving -----------------------------------------------------------------------------------------------

void GameScene::confirmBack() {
    // A solved level has no progress to lose.
    if (gameOver) {
        back();
        return;
    }
    askBeforeLeaving();
}

void GameScene::back() {
    if (!gameOver) {
        // Read first, while the game is still as the player left it. Levels that are not packaged
        // report -1 as their index.
        const bool hasHint = hasHintAtHand();
        nimbo::onEvent("Game_Cancel", {"src", getDataSourceName(level_->getSourceType()), "idx",
                                       level_->isBuiltin() ? std::to_string(level_->getIndex()) : "-1",
                                       "hasHint", hasHint ? "Y" : "N"});
        if (level_->isBuiltin())
            nimbo::failLevel(level_->getIndex());
    }
    // Left on purpose: nothing to take up again.
    left_ = true;
    // Stops the timer before clearing, so no tick can write the save back. left_ does the same for
    // onExit, which would otherwise save the puzzle once more as the scene goes down.
    unschedule("save");
    PlayProgress::clear();
    Sounds::playBackgroundMusic(false);
    SceneStack::back(kTransitionPopOut, kBackSeconds);
}

void GameScene::playNext() {
    LevelData* next = nullptr;
    // Only a packaged level whose source is the packaged collection has a successor. For other
    // levels next stays null and the scene is left through back.
    if (auto* builtin = dynamic_cast<BuiltinDataSource*>(level_->source); builtin && level_->isBuiltin())
        next = builtin->getNext(level_.get());
    if (next)
        open(next);
    else
        back();
}

} // namespace game
