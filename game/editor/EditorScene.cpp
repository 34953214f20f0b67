/*
 * Runs the editor screen: it turns touches into cells, applies them to the canvas data and redraws
 * block nodes and overlays from that data. canvas_ is the truth and the nodes only mirror it, so a
 * change goes to canvas_ first and the nodes follow. Picture changes are framed by two snapshots
 * for the shared history and set dirty_, which lets the timer and the exits save a draft. Drawing
 * and cutting are two modes of one scene; cutting works on the masks and ends in genLevel(), whose
 * level is handed to the trial play function.
 */
#include "game/editor/EditorScene.h"

#include "engine/base/Log.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageWriter.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"
#include "game/editor/AnimationTools.h"
#include "game/editor/Block.h"
#include "game/editor/DrawTools.h"
#include "game/editor/EditorSceneState.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/ImportDialog.h"
#include "game/editor/PngCanvas.h"
#include "game/editor/ScissorTools.h"
#include "game/library/DraftData.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataInternal.h"
#include "game/online/AccountManager.h"
#include "game/model/Palette.h"
#include "game/ui/FirstUseTips.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Toast.h"
#include "game/ui/UserNameDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// Indexed by mask value. It is sized by the cutter's limit rather than the hand colours, because
// an automatic cut can use masks the buttons do not offer.
constexpr uint32_t kMaskColors[AutoCutter::kMaxPieces] = {
    0xFFB8A7E9, 0xFFA31010, 0xFFF94343, 0xFFFE95A9, 0xFF00A2FF, 0xFF01FFFC, 0xFFAAAAAA, 0xFF056717,
    0xFF10C833, 0xFF8A6A06, 0xFFFF8A00, 0xFFFFD201, 0xFF332A1C, 0xFFB44DEF, 0xFFFCE9C1, 0xFF0060FF,
    0xFFF343B3, 0xFF439CBD, 0xFF135365, 0xFF9D4A17, 0xFF2CD8BA, 0xFFB5B0A5};

const char* const kSheet = "res/editor.plist";
const char* const kAutoSaveKey = "autoSave";
// Measured down from the top edge: y grows upwards, so the buttons sit at screen height minus
// this.
constexpr float kTopOffset = 50.f;
const eng::Size kNextSize{196.f, 78.f};
const eng::Rect kNextInsets{50.f, 36.f, 5.f, 2.f};
constexpr float kMaskAlpha = 0.82f;
constexpr float kOnionInset = 11.f;
constexpr uint32_t kAxisColor = 0xCCFF6FA0;
// Stacking inside canvasRoot_, above the grid at 0. The onion squares must lie over the blocks
// they comment on, and the pulse layer over everything else there.
constexpr int kZBlocks = 1, kZOnion = 2, kZMasks = 3, kZOutline = 4, kZAxes = 5, kZPulse = 6;
const float kTopButtonX[4] = {190.f, 276.f, 362.f, 448.f};
constexpr uint8_t kDisabledOpacity = 90;
const eng::Vec2 kExportPosition{590.f, 372.f};

EditorScene::TrialPlay& trialPlay() {
    // Built on first use and shared by the editors of the whole run. It stays empty until
    // setTrialPlay() is called, which is why onNext() tests it.
    static EditorScene::TrialPlay open;
    return open;
}

eng::Vec2 cellCorner(IVec2 cell) {
    // Relative to canvasRoot_, not the screen. It is the lower left corner, so the upper right one
    // is the corner of the cell one step right and up.
    return {cell.x * kGridWidth, cell.y * kGridWidth};
}

KPQButton* makeTopButton(const char* icon) {
    KPQButton* button = KPQButton::create(icon);
    button->setBackground("e/top_bg.png");
    button->setContentSize({76.f, 80.f});
    button->setIconOffset({0.f, 2.f});
    return button;
}

} // namespace

uint32_t EditorScene::getMaskColor(int mask) {
    // A mask outside the table falls back to the first colour instead of reading past the end.
    return mask >= 0 && mask < AutoCutter::kMaxPieces ? kMaskColors[mask] : kMaskColors[0];
}

void EditorScene::setTrialPlay(TrialPlay open) {
    trialPlay() = std::move(open);
}

// --- MaskShape ---

bool EditorScene::MaskShape::isConnected(IVec2 cell) const {
    // Sides and corners both count, so (4, 4) touches (5, 5). The zero step is missing: a cell is
    // not connected merely by being in the shape itself.
    static const IVec2 kNeighbours[8] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (IVec2 step : kNeighbours)
        if (std::find(cells.begin(), cells.end(), cell + step) != cells.end())
            return true;
    return false;
}

bool EditorScene::MaskShape::isConnected(const MaskShape& other) const {
    // Shapes of different masks stay separate pieces however close they lie.
    if (other.mask != mask)
        return false;
    return std::any_of(other.cells.begin(), other.cells.end(), [this](IVec2 c) { return isConnected(c); });
}

IRect EditorScene::MaskShape::getBounds() const {
    if (cells.empty())
        return {};
    // The extremes start reversed so that the first cell sets them, and the size counts both ends:
    // rows 2 to 9 give a height of 8.
    int minX = 127, minY = 127, maxX = -128, maxY = -128;
    for (IVec2 c : cells) {
        minX = std::min(minX, int(c.x));
        minY = std::min(minY, int(c.y));
        maxX = std::max(maxX, int(c.x));
        maxY = std::max(maxY, int(c.y));
    }
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

int EditorScene::MaskShape::getHeight() const {
    return getBounds().h;
}

// --- opening ---

void EditorScene::showMine() {
    show(LevelManager::getInstance().getMyLevels());
}

void EditorScene::show(LevelDataSource* source) {
    // The scene is created only once a name exists. The source is held as a plain pointer
    // meanwhile, so it has to outlive the name dialog.
    ensureUserName([source] {
        if (EditorScene* editor = create(source))
            SceneStack::push(editor, kTransitionMoveInB, kPushSeconds);
    });
}

void EditorScene::ensureUserName(std::function<void()> continuation) {
    // A function rather than a stored result, because the question is asked again after the dialog
    // has closed.
    auto hasName = [] { return !AccountManager::getInstance()->getAccount().name.empty(); };
    if (hasName()) {
        continuation();
        return;
    }
    // Social log-in is not offered by every host; the nick name dialog serves all of them.
    UserNameDialog* dialog = DialogBase::show<UserNameDialog>(DialogBase::kPop, 0.f, nullptr);
    if (!dialog)
        return;
    // Closing the dialog without entering a name drops the continuation, so whatever was waiting
    // for it does not happen.
    dialog->setDismissCallback([hasName, continuation = std::move(continuation)] {
        if (hasName())
            continuation();
    });
}

EditorScene* EditorScene::create(LevelDataSource* source, LevelData* level, const EditorCanvas* canvas) {
    auto* scene = new EditorScene();
    // A failed init gives up the reference that new created. On success autorelease hands it over,
    // so a caller that wants to keep the scene must retain it.
    if (!scene->init(source, level, canvas)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

EditorScene::~EditorScene() {
    // The listeners' callbacks hold a plain `this`, so they must be gone before the scene is.
    // Either pointer is still null when init() stopped early.
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    if (touchListener_)
        events->removeEventListener(touchListener_.get());
    if (keyListener_)
        events->removeEventListener(keyListener_.get());
}

bool EditorScene::init(LevelDataSource* source, LevelData* level, const EditorCanvas* canvas) {
    if (!eng::Scene::init())
        return false;
    auto& frames = eng::SpriteFrameCache::getInstance();
    // One known frame stands for the whole sheet, which saves loading it again each time the
    // editor opens.
    if (!frames.hasSpriteFrame("e/btn_back.png"))
        frames.addSpriteFramesWithFile(kSheet);
    source_ = source;
    level_ = level;
    // Kept for genLevel(), so a level that is edited again retains its own speed.
    speed_ = level ? level->getSpeed() : kBlockAnimationDuration;
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();

    // The backdrop leaves out the bottom panel and the canvas's cells; with them it covers the screen.
    backdrop_ = HoledBackdrop::create(eng::Color4B::fromArgb(kBackdropColor), screen);
    backdrop_->setCoversScreen(true);
    backdrop_->setHoleFinder([this](std::vector<eng::Rect>& holes) {
        // The backdrop is created before the panels and the block layer, so this callback has to
        // cope with their pointers still being null.
        for (EditorTools* tools : {static_cast<EditorTools*>(drawTools_.get()),
                                   static_cast<EditorTools*>(scissorTools_.get())})
            if (tools)
                tools->addPanelRect(holes);
        // The buttons' faces (Next, undo, ...): the slices inside their frames' opaque rectangles.
        for (const auto& child : getChildren())
            if (auto* button = dynamic_cast<const KPQButton*>(child.get()))
                HoledBackdrop::addOpaqueSlices(button->getBackground(), holes);
        if (blocksNode_)
            for (const auto& child : blocksNode_->getChildren())
                HoledBackdrop::addOpaqueSprite(dynamic_cast<const eng::Sprite*>(child.get()), holes);
        addGridHoles(holes);
    });
    addChild(backdrop_.get(), -10);

    backButton_ = KPQButton::create("e/btn_back.png");
    backButton_->setPosition(76.f, screen.height - kTopOffset);
    backButton_->setCallBack([this](KPQButton*) { onBack(); });
    addChild(backButton_.get(), kZTop);

    nextButton_ = KPQButton::create();
    nextButton_->setBackground("e/btn_next.png", kNextInsets);
    nextButton_->setContentSize(kNextSize);
    nextButton_->setText(L_STR(kTextNext), 40.f);
    nextButton_->enableBold();
    // The position is the button's centre; half the width is taken off so that its right edge
    // stays 38 from the screen's edge.
    nextButton_->setPosition(screen.width - 38.f - kNextSize.width / 2, screen.height - kTopOffset);
    nextButton_->setCallBack([this](KPQButton*) { onNext(); });
    addChild(nextButton_.get(), kZTop);
    createTopBar();

    // The grid, measured at cell corners.
    canvasRoot_ = eng::Node::create();
    // The layers below are its children and share this origin, which lets them draw with plain
    // cellCorner() coordinates.
    canvasRoot_->setPosition(getOrigin());
    addChild(canvasRoot_.get());
    grid_ = eng::DrawNode::create(kGridLineWidth);
    const eng::Color4F gridColor = argbf(kGridColor);
    // One line more than there are columns, to close the last cell: 16 columns need 17 lines.
    for (int i = 0; i <= EditorCanvas::kWidth; ++i)
        grid_->drawLine(cellCorner({i, 0}), cellCorner({i, EditorCanvas::kHeight}), gridColor);
    for (int j = 0; j <= EditorCanvas::kHeight; ++j)
        grid_->drawLine(cellCorner({0, j}), cellCorner({EditorCanvas::kWidth, j}), gridColor);
    canvasRoot_->addChild(grid_.get(), 0);
    blocksNode_ = eng::Node::create();
    canvasRoot_->addChild(blocksNode_.get(), kZBlocks);
    onionLayer_ = eng::DrawNode::create(2.f);
    canvasRoot_->addChild(onionLayer_.get(), kZOnion);
    maskLayer_ = eng::DrawNode::create(2.f);
    maskLayer_->setVisible(false);
    canvasRoot_->addChild(maskLayer_.get(), kZMasks);
    mirrorLayer_ = eng::DrawNode::create(2.f);
    canvasRoot_->addChild(mirrorLayer_.get(), kZAxes);

    // A canvas passed in wins over the level's picture, and the draft is read only when neither
    // exists. The level is still kept in the first case, for its speed, id and name.
    if (canvas)
        canvas_ = *canvas;
    else if (level && level->data)
        loadLevel(level);
    else
        loadDraft();
    rebuildBlocks();
    // This must follow the loading: attach() compares the loaded picture with the one it last
    // held, and keeps the undo steps when they are equal.
    history_.attach(snapshot());

    drawTools_ = DrawTools::create(this);
    addChild(drawTools_.get(), kZTop);
    // Export sits in the drawing panel beside its tabs, so it slides away with it in cutting mode.
    exportButton_ = makeTopButton("e/ic_export.png");
    exportButton_->setPosition(kExportPosition);
    exportButton_->setCallBack([this](KPQButton*) { exportPng(); });
    drawTools_->addChild(exportButton_.get(), 1);
    scissorTools_ = ScissorTools::create(this);
    scissorTools_->setVisible(false);
    addChild(scissorTools_.get(), kZTop);
    updateUndoButtons();
    // Opening a picture is not a change. Without this, a level that was merely looked at could
    // replace the saved draft.
    dirty_ = false;

    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        // Forgetting the last cell lets a new tap act on the very cell where the previous stroke
        // ended.
        hasLastCell_ = false;
        // The snapshot has to be taken before the first cell is painted, or undo would leave that
        // cell behind.
        history_.begin(snapshot());
        handleTouch(touch);
        return true;
    };
    touchListener_->onTouchMoved = [this](eng::Touch* touch, eng::Event*) { handleTouch(touch); };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        handleTouch(touch);
        history_.commit(snapshot());
        updateUndoButtons();
    };
    touchListener_->onTouchCancelled = [this](eng::Touch*, eng::Event*) {
        // A cancelled touch is not rolled back: the cells painted so far stay and become one undo
        // step.
        history_.commit(snapshot());
        updateUndoButtons();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::kBack) {
            // The key is used up here, so that a listener further along does not go back a second
            // time.
            event->stopPropagation();
            onBack();
        } else if (key == eng::KeyCode::kUndo) {
            undo();
        } else if (key == eng::KeyCode::kRedo) {
            redo();
        }
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyListener_.get(), this);

    showTipsIfNeed(0);
    nimbo::hideBannerAd();
    nimbo::onScreenView("editor");
    nimbo::onEvent("editor");
    // A tick costs almost nothing while dirty_ is false, since saveDraft() then returns at once.
    schedule([this](float) { saveDraft(); }, kAutoSaveSeconds, kAutoSaveKey);
    return true;
}

void EditorScene::addGridHoles(std::vector<eng::Rect>& holes) const {
    // The lines are untextured opaque quads with the same world corners as the backdrop's rectangles around
    // them, so the two share each edge exactly: no margin is given up. That holds while both stand on whole
    // points unscaled (the backdrop at its place), where a hole's corners pass through unchanged.
    static_assert(kGridColor >> 24 == 0xFF, "only an opaque grid hides the backdrop");
    // A translucent grid would let the gap in the backdrop show through, and a backdrop that is
    // shifted or scaled would no longer match the rectangles worked out below.
    if (!grid_ || !backdrop_ || grid_->getDisplayedOpacity() != 255 ||
        !(backdrop_->getNodeToWorldTransform() == eng::AffineTransform::identity()))
        return;
    // A node can be visible itself and still be hidden by a parent, so the whole chain is walked.
    for (const eng::Node* n = grid_.get(); n; n = n->getParent())
        if (!n->isVisible())
            return;
    const eng::AffineTransform t = grid_->getNodeToWorldTransform();
    // Only an unscaled, unrotated grid on whole points passes; otherwise no holes are added and
    // the backdrop is simply drawn under the lines.
    if (t.a != 1.f || t.d != 1.f || t.b != 0.f || t.c != 0.f || std::floor(t.tx) != t.tx ||
        std::floor(t.ty) != t.ty)
        return;
    const float half = kGridLineWidth / 2;
    const eng::Vec2 top = cellCorner({EditorCanvas::kWidth, EditorCanvas::kHeight});
    // Each rectangle is centred on its line, half the line width to either side, and runs the full
    // height or width of the board just as the line does.
    for (int i = 0; i <= EditorCanvas::kWidth; ++i)
        holes.push_back({t.tx + cellCorner({i, 0}).x - half, t.ty, kGridLineWidth, top.y});
    for (int j = 0; j <= EditorCanvas::kHeight; ++j)
        holes.push_back({t.tx, t.ty + cellCorner({0, j}).y - half, top.x, kGridLineWidth});
}

void EditorScene::createTopBar() {
    const float y = eng::Director::getInstance()->getVisibleSize().height - kTopOffset;
    undoButton_ = makeTopButton("e/ic_undo.png");
    undoButton_->setCallBack([this](KPQButton*) { undo(); });
    redoButton_ = makeTopButton("e/ic_redo.png");
    redoButton_->setCallBack([this](KPQButton*) { redo(); });
    onionButton_ = makeTopButton("e/ic_onion.png");
    onionButton_->setClickBackground("e/top_on.png");
    onionButton_->setCallBack([this](KPQButton*) { setOnionSkin(!onionSkin_); });
    mirrorButton_ = makeTopButton("e/ic_mirror.png");
    mirrorButton_->setClickBackground("e/top_on.png");
    // The button steps through no mirror, the vertical axis, and both axes, then starts over: 0,
    // 1, 2, 0.
    mirrorButton_->setCallBack([this](KPQButton*) { setMirror((mirror_ + 1) % 3); });
    KPQButton* buttons[4] = {undoButton_.get(), redoButton_.get(), onionButton_.get(), mirrorButton_.get()};
    // The order of the array has to match kTopButtonX. The array only borrows the buttons; the
    // members hold them.
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setPosition(kTopButtonX[i], y);
        addChild(buttons[i], kZTop);
    }
}

void EditorScene::onEnter() {
    eng::Scene::onEnter();
    // Dropped files come here while the editor is on screen; the game's own handler comes back after.
    previousDrop_ = std::move(nimbo::HostCallbacks::shared().onFileDropped);
    nimbo::HostCallbacks::shared().onFileDropped = [this](const std::string& path) { importFile(path); };
}

void EditorScene::onExit() {
    // The handler set in onEnter() captures this scene, so it has to be replaced before the scene
    // can go away.
    nimbo::HostCallbacks::shared().onFileDropped = std::move(previousDrop_);
    // A moved-from function may still hold something, so it is emptied explicitly.
    previousDrop_ = nullptr;
    // The timer may not have run since the last change, so the rest is written here.
    saveDraft();
    eng::Scene::onExit();
}

// --- drawing ---

Block* EditorScene::findBlockAt(IVec2 cell) const {
    // A walk over the nodes, one cast each. Children that are not blocks are passed over.
    for (const auto& child : blocksNode_->getChildren())
        if (auto* block = dynamic_cast<Block*>(child.get()); block && block->getLocation() == cell)
            return block;
    return nullptr;
}

void EditorScene::rebuildBlocks() {
    blocksNode_->removeAllChildren();
    for (const CanvasBlock& data : canvas_.blocks) {
        // front() is allowed because a block in the canvas always has at least one colour. The
        // full list and the current frame are then set on the node.
        Block* block = Block::create(data.colors.front());
        if (!block)
            continue;
        block->setColors(data.colors);
        block->setLocation(data.cell);
        block->setAnimationFrame(frameIndex_, true);
        blocksNode_->addChild(block);
    }
    // Only marks the outline as stale; the lines are redrawn by the next drawOutline().
    outlineDirty_ = true;
}

void EditorScene::syncBlock(IVec2 cell) {
    const CanvasBlock* data = canvas_.find(cell);
    Block* block = findBlockAt(cell);
    // The canvas decides: no data means the node must go, data without a node means one is made,
    // and otherwise the node is just recoloured. Only the first two alter the silhouette, so only
    // they mark the outline.
    if (!data) {
        if (block) {
            block->removeFromParent();
            outlineDirty_ = true;
        }
        return;
    }
    if (!block) {
        block = Block::create(data->colors.front());
        if (!block)
            return;
        block->setLocation(cell);
        blocksNode_->addChild(block);
        outlineDirty_ = true;
    }
    block->setColors(data->colors);
    block->setAnimationFrame(frameIndex_, true);
}

void EditorScene::handleTouch(eng::Touch* touch) {
    const IVec2 cell = IVec2::fromGL(touch->getLocation());
    // A finger reports many positions within one cell. Handling the first alone avoids repeating
    // the painting and redrawing.
    if (hasLastCell_ && cell == lastCell_)
        return;
    hasLastCell_ = true;
    lastCell_ = cell;
    // Cutting needs no board test, because drawMaskAt() ignores cells without a block. A block
    // shifted off the board can therefore still be marked.
    if (mode_ == kModeCut)
        drawMaskAt(cell);
    else if (EditorCanvas::isOnBoard(cell))
        drawBlockAt(cell);
}

void EditorScene::drawBlockAt(IVec2 cell) {
    const uint8_t color = drawTools_->getSelectedColor();
    // During a stroke the touch listener has already opened the step and this call joins it.
    // Called on its own, it opens and closes a step itself.
    const bool ownStep = !history_.isOpen();
    if (ownStep)
        history_.begin(snapshot());
    // Level 1 mirrors the columns and level 2 adds the rows, so one touch paints up to two or four
    // cells. Each target is synced only when the canvas really changed there.
    for (IVec2 target : EditorCanvas::mirrored(cell, mirror_ >= 1, mirror_ >= 2))
        if (canvas_.paint(target, color, frameIndex_))
            syncBlock(target);
    dirty_ = true;
    // The outline needs no extra mark here, as syncBlock() sets it when a block appears or
    // disappears.
    afterChange(false);
    if (ownStep)
        history_.commit(snapshot());
    updateUndoButtons();
}

void EditorScene::drawMaskAt(IVec2 cell) {
    if (!canvas_.find(cell))
        return;
    const bool ownStep = !history_.isOpen();
    if (ownStep)
        history_.begin(snapshot());
    // One cell can split or join pieces, so the count is worked out again from the groups rather
    // than adjusted.
    if (canvas_.setMask(cell, scissorTools_->getSelectedMask())) {
        drawMasks();
        scissorTools_->onPieceCountChanged(int(canvas_.groups().size()));
    }
    dirty_ = true;
    if (ownStep)
        history_.commit(snapshot());
    updateUndoButtons();
}

std::vector<EditorScene::MaskShape> EditorScene::genShapes() const {
    std::vector<MaskShape> shapes;
    for (const MaskGroup& group : canvas_.groups())
        shapes.push_back({group.cells, group.mask});
    return shapes;
}

void EditorScene::drawMasks() {
    maskLayer_->clear();
    for (const auto& [cell, mask] : canvas_.masks) {
        eng::Color4F color = argbf(getMaskColor(mask));
        color.a = kMaskAlpha;
        maskLayer_->drawSolidRect(cellCorner(cell), cellCorner(cell) + eng::Vec2(kGridWidth, kGridWidth), color);
    }
    // Thin white seams between pieces, so neighbouring pieces of close colours stay apart.
    const eng::Color4F seam(1.f, 1.f, 1.f, 0.9f);
    // A second pass, so that a cell filled later cannot paint over a seam. Looking only right and
    // up draws each border once: the one between (2, 3) and (3, 3) comes from (2, 3).
    for (const auto& [cell, mask] : canvas_.masks) {
        const IVec2 right = cell + IVec2(1, 0), up = cell + IVec2(0, 1);
        const auto& own = mask; // clang 14 cannot capture a structured binding
        auto differs = [&](IVec2 other) {
            // A neighbour without a mask makes no seam.
            auto it = canvas_.masks.find(other);
            return it != canvas_.masks.end() && it->second != own;
        };
        if (differs(right))
            maskLayer_->drawSegment(cellCorner(right), cellCorner(right + IVec2(0, 1)), 1.5f, seam);
        if (differs(up))
            maskLayer_->drawSegment(cellCorner(up), cellCorner(up + IVec2(1, 0)), 1.5f, seam);
    }
}

void EditorScene::drawOutline() {
    if (!outlineLayer_) {
        outlineLayer_ = eng::DrawNode::create(2.f);
        canvasRoot_->addChild(outlineLayer_.get(), kZOutline);
    }
    // Visibility is set before the early return, so it follows the mode and frame even when the
    // lines themselves are still good.
    outlineLayer_->setVisible(outlineShown_ && mode_ == kModeDraw);
    if (!outlineDirty_)
        return;
    outlineDirty_ = false;
    outlineLayer_->clear();
    // Each free side of a block: a black bar on the edge with a white bar just inside it.
    const eng::Color4F black(0.f, 0.f, 0.f, 1.f), white(1.f, 1.f, 1.f, 1.f);
    // Left, top, right, bottom. The corner pairs and the inward shifts below use the same order
    // and must be changed together.
    const IVec2 steps[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    for (const CanvasBlock& block : canvas_.blocks) {
        const eng::Vec2 o = cellCorner(block.cell);
        const eng::Vec2 corners[4][2] = {{o, o + eng::Vec2(0, kGridWidth)},
                                         {o + eng::Vec2(0, kGridWidth), o + eng::Vec2(kGridWidth, kGridWidth)},
                                         {o + eng::Vec2(kGridWidth, 0), o + eng::Vec2(kGridWidth, kGridWidth)},
                                         {o, o + eng::Vec2(kGridWidth, 0)}};
        const eng::Vec2 inward[4] = {{3.5f, 0}, {0, -3.5f}, {-3.5f, 0}, {0, 3.5f}};
        for (int side = 0; side < 4; ++side) {
            // A side shared by two blocks lies inside the drawing and gets no line.
            if (canvas_.find(block.cell + steps[side]))
                continue;
            outlineLayer_->drawSegment(corners[side][0], corners[side][1], 2.5f, black);
            outlineLayer_->drawSegment(corners[side][0] + inward[side], corners[side][1] + inward[side], 1.f, white);
        }
    }
}

void EditorScene::drawOnionSkin() {
    onionLayer_->clear();
    // Frame 0 has no frame before it to compare with.
    if (!onionSkin_ || frameIndex_ == 0 || mode_ != kModeDraw)
        return;
    // The previous frame's colour as a faint inner square wherever this frame differs from it.
    for (const CanvasBlock& block : canvas_.blocks) {
        // colorAt() also answers past the end of a list: {3, 5} shows a square of colour 3 on
        // frame 1 and none on frame 2, where both frames are 5.
        const uint8_t before = block.colorAt(frameIndex_ - 1);
        if (before == block.colorAt(frameIndex_))
            continue;
        eng::Color4F color = getDrawColor(before);
        color.a = 0.7f;
        const eng::Vec2 o = cellCorner(block.cell);
        onionLayer_->drawSolidRect(o + eng::Vec2(kOnionInset, kOnionInset),
                                   o + eng::Vec2(kGridWidth - kOnionInset, kGridWidth - kOnionInset), color);
        onionLayer_->drawRect(o + eng::Vec2(kOnionInset, kOnionInset),
                              o + eng::Vec2(kGridWidth - kOnionInset, kGridWidth - kOnionInset),
                              eng::Color4F(1.f, 1.f, 1.f, 0.8f));
    }
}

void EditorScene::drawMirrorAxes() {
    mirrorLayer_->clear();
    if (mirror_ == 0 || mode_ != kModeDraw)
        return;
    const eng::Color4F color = argbf(kAxisColor);
    auto dashed = [&](eng::Vec2 from, eng::Vec2 to) {
        const float length = from.distance(to);
        // Scaled to length 1, so that t below counts in points along the line.
        const eng::Vec2 step = (to - from) * (1.f / length);
        // Dashes of 10 with gaps of 8, the last one cut at the end: a length of 40 gives 0 to 10,
        // 18 to 28 and 36 to 40.
        for (float t = 0.f; t < length; t += 18.f)
            mirrorLayer_->drawSegment(from + step * t, from + step * std::min(t + 10.f, length), 2.f, color);
    };
    // Column corner 8 is the line between columns 7 and 8, the same axis that
    // EditorCanvas::mirrored() flips about. The row axis lies at corner 9.
    dashed(cellCorner({EditorCanvas::kWidth / 2, 0}), cellCorner({EditorCanvas::kWidth / 2, EditorCanvas::kHeight}));
    if (mirror_ >= 2)
        dashed(cellCorner({0, EditorCanvas::kHeight / 2}), cellCorner({EditorCanvas::kWidth, EditorCanvas::kHeight / 2}));
}

void EditorScene::afterChange(bool outlineToo) {
    if (outlineToo)
        outlineDirty_ = true;
    // While the outline is hidden its stale mark is simply left standing, and the lines are
    // rebuilt when it is next shown.
    if (outlineShown_)
        drawOutline();
    drawOnionSkin();
}

void EditorScene::updateUndoButtons() {
    // createTopBar() makes the four buttons together, so testing one is enough.
    if (!undoButton_)
        return;
    // Dimming changes only the look. A press on a dimmed button still reaches undo() or redo(),
    // which do nothing without a step.
    undoButton_->setOpacity(canUndo() ? 255 : kDisabledOpacity);
    redoButton_->setOpacity(canRedo() ? 255 : kDisabledOpacity);
    onionButton_->setSelected(onionSkin_);
    mirrorButton_->setSelected(mirror_ != 0);
    mirrorButton_->setIcon(mirror_ >= 2 ? "e/ic_mirror2.png" : "e/ic_mirror.png");
}

// --- cutting ---

void EditorScene::autoCut(int pieceCount) {
    const EditorSnapshot before = snapshot();
    // A refused cut leaves the canvas as it was, so it adds no undo step and does not mark the
    // draft.
    if (canvas_.autoCut(pieceCount)) {
        history_.record(before, snapshot());
        dirty_ = true; // kept with the draft, like a cut painted by hand
    } else
        showToast(kTextAutoCutFailed);
    drawMasks();
    updateUndoButtons();
}

// --- moving and frames ---

void EditorScene::moveCanvas(int direction) {
    const EditorSnapshot before = snapshot();
    if (!canvas_.move(kDirection(direction)))
        return;
    history_.record(before, snapshot());
    dirty_ = true;
    // A move shifts the position of each block, so the nodes are rebuilt instead of synced cell by
    // cell. The masks are redrawn even while hidden, to be right when cutting begins.
    rebuildBlocks();
    drawMasks();
    afterChange(true);
    updateUndoButtons();
}

void EditorScene::setAnimationFrame(int index, bool keepOutline) {
    // With three frames, 5 becomes 2 and -1 becomes 0. frameCount is at least 1, so the upper
    // bound never falls below the lower one.
    frameIndex_ = std::clamp(index, 0, canvas_.frameCount - 1);
    for (const auto& child : blocksNode_->getChildren())
        if (auto* block = dynamic_cast<Block*>(child.get()))
            block->setAnimationFrame(frameIndex_, false);
    // Later frames always show the outline; there only existing blocks can be painted. Frame 0
    // shows it just when the caller asks.
    outlineShown_ = frameIndex_ != 0 || keepOutline;
    drawOutline();
    drawOnionSkin();
}

void EditorScene::addAnimationFrame() {
    const EditorSnapshot before = snapshot();
    canvas_.insertFrame(frameIndex_);
    // Editing moves on to the copy: with three frames and frame 1 open, there are now four and
    // frame 2, equal to frame 1, is open. The step is recorded after this so that redo lands on
    // the copy.
    ++frameIndex_;
    history_.record(before, snapshot());
    for (const auto& child : blocksNode_->getChildren())
        if (auto* block = dynamic_cast<Block*>(child.get()))
            block->insertFrame(before.frame);
    dirty_ = true;
    setAnimationFrame(frameIndex_, false);
    updateUndoButtons();
}

void EditorScene::delAnimationFrame() {
    const EditorSnapshot before = snapshot();
    if (!canvas_.deleteFrame(frameIndex_))
        return;
    // Removing the last frame wraps to the first: with three frames and frame 2 open, 2 % 2 is 0.
    // Removing an earlier one keeps the index, which now shows the frame that followed.
    frameIndex_ %= canvas_.frameCount;
    history_.record(before, snapshot());
    rebuildBlocks();
    dirty_ = true;
    setAnimationFrame(frameIndex_, false);
    updateUndoButtons();
}

// --- undo ---

bool EditorScene::canUndo() const {
    return history_.canUndo();
}

bool EditorScene::canRedo() const {
    return history_.canRedo();
}

void EditorScene::undo() {
    // The history has already moved its own position, so restore() only has to show the state and
    // must not record it as a new step.
    if (auto state = history_.undo())
        restore(*state);
    updateUndoButtons();
}

void EditorScene::redo() {
    if (auto state = history_.redo())
        restore(*state);
    updateUndoButtons();
}

void EditorScene::restore(const EditorSnapshot& state) {
    // Playback is stopped first, before the canvas and the frame it works with are exchanged.
    drawTools_->getAnimationTools()->stopAnimating();
    canvas_ = state.canvas;
    // Bounded by the frame count of the restored canvas, so this has to come after the canvas is
    // assigned.
    frameIndex_ = std::clamp(state.frame, 0, canvas_.frameCount - 1);
    rebuildBlocks();
    drawMasks();
    dirty_ = true;
    setAnimationFrame(frameIndex_, false);
    // The frame tools are synced last, once both the frame count and the open frame are final.
    drawTools_->getAnimationTools()->syncFrames();
    if (mode_ == kModeCut)
        scissorTools_->onPieceCountChanged(int(canvas_.groups().size()));
}

void EditorScene::setOnionSkin(bool on) {
    // Onion skin and mirror are ways of working, not part of the picture: they enter neither the
    // history nor the draft, and undo leaves them alone.
    onionSkin_ = on;
    drawOnionSkin();
    updateUndoButtons();
}

void EditorScene::setMirror(int axes) {
    mirror_ = std::clamp(axes, 0, 2);
    drawMirrorAxes();
    updateUndoButtons();
}

// --- modes ---

void EditorScene::setMode(int mode) {
    // Asking for the present mode does nothing, so callers such as replaceCanvas() need not test
    // it first.
    if (mode == mode_ || (mode != kModeDraw && mode != kModeCut))
        return;
    mode_ = mode;
    if (mode == kModeCut) {
        drawTools_->dismiss();
        scissorTools_->show();
        maskLayer_->setVisible(true);
        // Masks that exist are kept, even if they cover only part of the drawing. Only a drawing
        // with none is cut automatically, and that cut is an undo step of its own.
        if (!canvas_.masks.empty()) {
            drawMasks();
            scissorTools_->onPieceCountChanged(int(canvas_.groups().size()));
        } else {
            autoCut(scissorTools_->getPieceCount());
        }
        nextButton_->setText(L_STR(kTextPlay));
        showTipsIfNeed(1);
    } else {
        maskLayer_->setVisible(false);
        scissorTools_->dismiss();
        drawTools_->show();
        // Drawing resumes on frame 0, the only frame on which blocks can be added or erased.
        setAnimationFrame(0, false);
        drawTools_->getAnimationTools()->syncFrames();
        nextButton_->setText(L_STR(kTextNext));
    }
    onionButton_->setVisible(mode == kModeDraw);
    mirrorButton_->setVisible(mode == kModeDraw);
    drawOnionSkin();
    drawMirrorAxes();
    // The outline layer does not exist until drawOutline() has run for the first time.
    if (outlineLayer_)
        outlineLayer_->setVisible(outlineShown_ && mode == kModeDraw);
}

void EditorScene::showTipsIfNeed(int type) {
    const char* key = type == 0 ? Settings::kEditHelp1 : Settings::kEditHelp2;
    if (Settings::getBool(key, false))
        return;
    scheduleOnce(
        [this, type, key](float) {
            // Anchors and texts are matched by position, so both lists must stay the same length
            // and in the same order.
            std::vector<eng::Node*> anchors;
            std::vector<int> texts;
            if (type == 0) {
                anchors = {drawTools_->getColorButton(), drawTools_->getAnimationButton(),
                           drawTools_->getMoveButton(), nextButton_.get()};
                texts = {kTextChooseColor, kTextAddAnimations, kTextMovePosition, kTextNextStep};
            } else {
                anchors = {scissorTools_->getTipsAnchor()};
                texts = {kTextCutPieces};
            }
            // The tip is marked as seen when it is closed. If showTips() returns false, the mark
            // is set right away and the attempt is not repeated at the next opening.
            if (FirstUseTips::showTips(anchors, texts, [key] { Settings::set(key, true); }))
                return;
            Settings::set(key, true);
        },
        0.4f, "tips");
}

void EditorScene::onBack() {
    // Back leaves cutting mode first; only a second press leaves the editor.
    if (mode_ == kModeCut) {
        setMode(kModeDraw);
        return;
    }
    saveDraft();
    SceneStack::back();
}

void EditorScene::onNext() {
    if (mode_ == kModeDraw) {
        // The size is tested before cutting begins, because EditorCanvas::check() tests the pieces
        // but not the number of blocks.
        if (canvas_.blockCount() < EditorCanvas::kMinBlocks) {
            showToast(kTextTooFewBlocks);
            return;
        }
        setMode(kModeCut);
        return;
    }
    // A null level means genLevel() has already told the player why, so nothing more is shown
    // here.
    if (LevelData* level = genLevel()) {
        saveDraft();
        if (trialPlay())
            trialPlay()(level);
    }
}

void EditorScene::showToast(int text) {
    Toast::show(L_STR(text));
}

// --- levels and drafts ---

bool EditorScene::checkShapeHeight(const CanvasProblem& problem) {
    // True means that the height is not the problem, and the caller has to deal with any other
    // one.
    if (problem.text != kTextPieceTooTall)
        return true;
    // The layer is hidden while the warning pulses, so pressing the button again meanwhile does
    // not start a second pulse.
    if (!maskLayer_->isVisible())
        return false;
    const std::vector<MaskGroup> groups = canvas_.groups();
    // The index comes from check(), which used groups() on the same masks, so it names the same
    // piece here.
    const MaskGroup& tall = groups[size_t(problem.group)];
    blocksNode_->setVisible(false);
    maskLayer_->setVisible(false);
    if (pulseLayer_)
        pulseLayer_->removeFromParent();
    pulseLayer_ = eng::Node::create();
    canvasRoot_->addChild(pulseLayer_.get(), kZPulse);
    // The other pieces get a node of their own, so that scaling the tall one leaves them still.
    auto* others = eng::DrawNode::create(2.f);
    pulseLayer_->addChild(others, 2);
    for (size_t i = 0; i < groups.size(); ++i)
        if (int(i) != problem.group)
            for (IVec2 cell : groups[i].cells)
                others->drawSolidRect(cellCorner(cell), cellCorner(cell) + eng::Vec2(kGridWidth, kGridWidth),
                                      argbf(getMaskColor(groups[i].mask)));
    // The offending piece drawn around its own centre, so that it pulses in place.
    MaskShape shape{tall.cells, tall.mask};
    const eng::Rect box = shape.getBounds().toGL();
    // The box is in screen coordinates; taking off the origin brings its centre into those of
    // canvasRoot_, the parent's system.
    const eng::Vec2 centre = eng::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2) - getOrigin();
    auto* piece = eng::DrawNode::create(2.f);
    piece->setPosition(centre);
    // The node stands at the centre and scales about its own position, so the cells are drawn
    // relative to that point. Drawn from the board's corner, the piece would slide as it shrinks.
    for (IVec2 cell : tall.cells)
        piece->drawSolidRect(cellCorner(cell) - centre, cellCorner(cell) - centre + eng::Vec2(kGridWidth, kGridWidth),
                             argbf(getMaskColor(tall.mask)));
    pulseLayer_->addChild(piece, 3);
    piece->runAction(eng::Sequence::create(
        eng::Repeat::create(eng::Sequence::create(eng::ScaleTo::create(0.1f, 0.8f), eng::ScaleTo::create(0.1f, 1.f)), 5),
        eng::CallFunc::create([this] {
            if (pulseLayer_)
                pulseLayer_->removeFromParent();
            pulseLayer_ = nullptr;
            blocksNode_->setVisible(true);
            // The player may have gone back to drawing during the pulse, in which case the masks
            // must stay hidden.
            maskLayer_->setVisible(mode_ == kModeCut);
        })));
    showToast(kTextPieceTooTall);
    return false;
}

LevelData* EditorScene::genLevel() {
    const CanvasProblem problem = canvas_.check();
    if (problem) {
        if (problem.text == kTextPieceTooTall)
            checkShapeHeight(problem);
        else
            showToast(problem.text);
        return nullptr;
    }
    eng::RefPtr<LevelDataInternal> picture(canvas_.toPicture(speed_));
    if (!picture)
        return nullptr;
    LevelData* level = LevelData::create();
    level->isTestPlay = true;
    level->source = source_;
    if (source_)
        level->user = source_->getUser();
    // The new level takes over the identity of the one being edited, so it still counts as that
    // level and not as another one.
    if (level_) {
        level->id = level_->id;
        level->name = level_->name;
        picture->name = level_->getName();
    }
    level->data = picture;
    // From now on the new level is the one being edited: a later call copies the id and name from
    // it, and getState() hands it on.
    level_ = level;
    return level;
}

void EditorScene::saveDraft() {
    // Without a change nothing is written, so repeated calls from the timer, onBack() and onExit()
    // are cheap. An emptied canvas is a change and passes a null draft.
    if (!dirty_)
        return;
    DraftData::save(canvas_.toDraft());
    dirty_ = false;
}

bool EditorScene::loadDraft() {
    nlohmann::json draft;
    // Without a draft canvas_ keeps its initial empty state. Damaged entries are sorted out by
    // fromDraft().
    if (!DraftData::load(draft))
        return false;
    canvas_ = EditorCanvas::fromDraft(draft);
    return true;
}

void EditorScene::loadLevel(LevelData* level) {
    if (level && level->data)
        canvas_ = EditorCanvas::fromPicture(*level->data);
}

SceneState* EditorScene::getState() {
    saveDraft();
    // The canvas travels beside the level, whose own picture does not contain the edits made
    // since.
    return EditorSceneState::create(source_, level_.get(), canvas_);
}

// --- PNG ---

void EditorScene::importFile(const std::string& path) {
    auto& files = eng::FileUtils::getInstance();
    const int64_t size = files.getFileSize(path);
    // The size is tested before reading, so that an oversized file is never loaded into memory.
    if (size > int64_t(PngCanvas::kMaxFileBytes)) {
        showToast(kTextImportTooLarge);
        return;
    }
    std::optional<std::string> text = files.readText(path);
    if (!text) {
        showToast(kTextImportUnreadable);
        return;
    }
    // The string serves only as a container here; its bytes are copied one for one.
    importBytes(std::vector<uint8_t>(text->begin(), text->end()));
}

void EditorScene::importBytes(const std::vector<uint8_t>& bytes) {
    PngImport result = PngCanvas::import(bytes);
    // The error is also the key of the text to show, and 0 means there is none.
    if (result.error) {
        eng::log("editor: import refused (%zu bytes)", bytes.size());
        showToast(result.error);
        return;
    }
    // The reference keeps the scene alive for as long as the dialog holds the callback. The canvas
    // is not touched until the dialog calls back with a picture.
    eng::RefPtr<EditorScene> self(this);
    ImportDialog::show(result.canvas, [self](const EditorCanvas& canvas) { self->replaceCanvas(canvas); });
}

void EditorScene::replaceCanvas(const EditorCanvas& canvas) {
    // Taken before setMode(), which may jump to frame 0, so that undo returns to the frame that
    // was open.
    const EditorSnapshot before = snapshot();
    setMode(kModeDraw);
    canvas_ = canvas;
    frameIndex_ = 0;
    history_.record(before, snapshot());
    // Restoring the state just recorded reuses the full redraw: nodes, masks, frame tools and the
    // draft mark. It adds no second undo step.
    restore(snapshot());
    updateUndoButtons();
}

void EditorScene::exportPng() {
    if (canvas_.empty()) {
        showToast(kTextExportEmpty);
        return;
    }
    auto& files = eng::FileUtils::getInstance();
    const std::string directory = files.getWritablePath() + "export/";
    const std::string name = PngCanvas::exportFileName(level_ ? level_->getName() : std::string());
    const std::string path = directory + name + ".png";
    if (!files.createDirectory(directory)) {
        showToast(kTextExportFailed);
        return;
    }
    // Held until the write reports back, because the callback uses the scene even if the player
    // has left the editor by then.
    eng::RefPtr<EditorScene> self(this);
    // The image is made from the canvas before the write begins, so later strokes do not end up in
    // the file.
    eng::ImageWriter::getInstance().write(PngCanvas::exportImage(canvas_), path, eng::Image::Format::kPNG,
                                          [self](bool ok, const std::string& written) {
                                              // A failed export clears the path, so it never
                                              // points to an earlier file.
                                              self->lastExportPath_ = ok ? written : std::string();
                                              if (ok)
                                                  Toast::show(L_STR(kTextExported) + "\n" + written);
                                              else
                                                  self->showToast(kTextExportFailed);
                                          });
}

} // namespace game
