/*
 * Builds a full-screen overlay from a level and runs it from entrance to removal. init() stacks
 * the background, the picture and the controls, each fading in on its own delay, and starts a
 * timer when the level has several frames. createContent() makes one sprite per coloured cell and
 * records it in a map, through which nextFrame() later recolours the picture. Touch and key
 * listeners live from onEnter() to onExit(). close() stops the timer, plays the exit animations
 * and lets the layer remove itself when the longest one ends.
 */
#include "game/play/PreviewLayer.h"

#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/model/Palette.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/play/LevelToolBar.h"
#include "game/play/NavUserWidget.h"
#include "game/ui/Align.h"
#include "game/ui/CellSprites.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelOutline.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kReplayText = 304; // "REPLAY"
const eng::Rect kContinueInsets{40.f, 30.f, 20.f, 50.f};

// Cascading opacity makes the node's children fade with it. The opacity drops to 0 at once, so the
// node stays hidden through the delay instead of showing and then blinking out.
void fadeInAfter(eng::Node* node, float delay, float seconds) {
    node->setCascadeOpacityEnabled(true);
    node->setOpacity(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeIn::create(seconds)));
}

} // namespace

PreviewLayer* PreviewLayer::show(LevelData* level) {
    eng::Scene* scene = getCurrentScene();
    // Without a running scene nothing is built and the result is null, as it is when create()
    // fails.
    PreviewLayer* layer = scene ? create(level) : nullptr;
    if (layer)
        scene->addChild(layer, kZOrder);
    return layer;
}

PreviewLayer* PreviewLayer::create(LevelData* level) {
    auto* layer = new PreviewLayer();
    if (!layer->init(level)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PreviewLayer::init(LevelData* level) {
    // A level without its picture data is refused here, because everything below reads the level's
    // bounds, cells and frames.
    if (!level || !level->data || !Node::init())
        return false;
    level_ = level;
    const eng::Size screen = getScreenSize();
    setContentSize(screen);

    background_ = createGameOverBg(level->getIndex());
    addChild(background_.get());
    fadeInAfter(background_.get(), 0.f, 0.12f);

    createContent();

    if (level->user) {
        author_ = NavUserWidget::create(level->user.get(), 1);
        if (author_) {
            addChild(author_.get(), 100);
            Align(author_.get()).leftMargin(36.f).top(44.f);
            fadeInAfter(author_.get(), 0.8f, 0.4f);
        }
    }
    // The tool bar and the author widget are optional: each is used only if its create() returned
    // one, and close() tests them again.
    toolBar_ = LevelToolBar::create(level, true);
    if (toolBar_) {
        addChild(toolBar_.get(), 10);
        toolBar_->showEnterAnimation();
    }
    replay_ = KPQButton::create();
    replay_->setBackground("done/btn_continue.png", kContinueInsets);
    replay_->setContentSize({674.f, 118.f});
    replay_->setText(L_STR(kReplayText), 40.f, eng::Color4B::fromArgb(0xFF394E6E));
    replay_->enableBold();
    replay_->setTextMargin(-5.f);
    replay_->setTag(kTagReplay);
    replay_->setPosition(getCenter() - eng::Vec2(0.f, 450.f));
    replay_->setCallBack([this](KPQButton*) { GameScene::open(level_.get()); });
    addChild(replay_.get(), 10);
    fadeInAfter(replay_.get(), 0.4f, 0.4f);

    closeButton_ = KPQButton::create("done/btn_close.png");
    closeButton_->setTag(kTagClose);
    closeButton_->doLayout();
    closeButton_->setCallBack([this](KPQButton*) { close(); });
    addChild(closeButton_.get(), 100);
    Align(closeButton_.get()).rightMargin(60.f).top(50.f);
    fadeInAfter(closeButton_.get(), 0.8f, 0.4f);

    // A level with a single frame gets no timer. The key "a" must match the one close() passes to
    // unschedule(), or the picture would go on animating during the exit.
    if (level->getFrameCount() >= 2)
        schedule([this](float) { nextFrame(); }, level->getSpeed(), eng::Scheduler::kRepeatForever, 0.6f,
                 "a");
    return true;
}

// Lays the picture out in a node of exactly the picture's size, anchored at its middle so that
// scaling keeps it centred. Subtracting r.origin from each position moves the level's own
// coordinates to that node's corner.
void PreviewLayer::createContent() {
    const eng::Rect r = level_->getBounds().toGL();
    content_ = eng::Node::create();
    content_->setContentSize(r.size);
    content_->setAnchorPoint({0.5f, 0.5f});
    addChild(content_.get(), 1);
    if (LevelOutline* outline = LevelOutline::create(level_.get(), LevelOutline::kStyleBoard, {})) {
        outline->setPosition(-r.origin);
        content_->addChild(outline);
    }
    // Frame 0 decides which cells exist. A cell whose first colour is past the palette gets no
    // sprite and no map entry, so it stays blank in later frames too. The map holds plain
    // pointers; the sprites are kept alive by content_, their parent.
    level_->visit(0, [this, &r](IVec2 cell, int color) {
        if (color > kMaxColorIndex)
            return;
        if (eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(getColorRes(color))) {
            sprite->setPosition(cell.toGL() - r.origin);
            content_->addChild(sprite, 1);
            cells_[{cell.x, cell.y}] = sprite;
        }
    });
    eng::Label* name =
        eng::Label::createWithSystemFont(level_->getDisplayName(), defaultBoldFontName(), 40.f);
    name->setTextColor({255, 255, 255, 255});
    name->setPosition(r.size.width / 2, -60.f);
    content_->addChild(name, 2);

    // The cap of 1 means a small picture is never enlarged, while a large one shrinks until both
    // sides fit. For example, a picture twice as wide as kZoomWidth, and no taller than
    // kZoomHeight, gets 0.5.
    fitScale_ = std::min({GameScene::kZoomWidth / r.size.width, GameScene::kZoomHeight / r.size.height, 1.f});
    const float k = fitScale_;
    content_->setCascadeOpacityEnabled(true);
    content_->setOpacity(0);
    // The picture starts 68 below the centre, rises 360 and drops back 70, so it settles at -68 +
    // 360 - 70 = 222 above the centre, which is kRaise. Changing one of these numbers means
    // changing the others or that constant.
    content_->setPosition(getCenter() - eng::Vec2(0.f, 68.f));
    content_->setScale(0.8f * k);
    content_->runAction(eng::Sequence::create(eng::DelayTime::create(0.12f), eng::FadeIn::create(0.28f)));
    content_->runAction(eng::Sequence::create(eng::DelayTime::create(0.12f),
                                              eng::MoveBy::create(0.28f, {0.f, 360.f}),
                                              eng::MoveBy::create(0.24f, {0.f, -70.f})));
    // Runs beside the move with the same 0.12, 0.28 and 0.24 second steps: the picture grows from
    // 0.8k to 1.1k while rising, then settles at k while dropping.
    content_->runAction(eng::Sequence::create(eng::DelayTime::create(0.12f),
                                              eng::ScaleTo::create(0.28f, 1.1f * k),
                                              eng::ScaleTo::create(0.24f, k)));
}

eng::Sprite* PreviewLayer::getCellSprite(int x, int y) const {
    auto it = cells_.find({x, y});
    return it == cells_.end() ? nullptr : it->second;
}

void PreviewLayer::nextFrame() {
    // Wraps around: with three frames the sequence is 0, 1, 2, 0. The max() keeps the divisor at 1
    // or more should the level report no frames.
    frame_ = (frame_ + 1) % std::max(1, level_->getFrameCount());
    level_->visit(frame_, [this](IVec2 cell, int color) {
        // A colour past the palette leaves the sprite with the frame it showed before rather than
        // hiding it.
        if (color > kMaxColorIndex)
            return;
        if (eng::Sprite* sprite = getCellSprite(cell.x, cell.y))
            sprite->setSpriteFrame(getColorRes(color));
    });
}

void PreviewLayer::onEnter() {
    Node::onEnter();
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further, so the scene
    // underneath gets none while the layer is shown.
    touchListener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    events->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    keyListener_ = eng::EventListenerKeyboard::create();
    // The press is only consumed, so that nothing behind this layer acts on the back key; the
    // release is what closes the layer.
    keyListener_->onKeyPressed = [](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::kBack)
            event->stopPropagation();
    };
    keyListener_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        event->stopPropagation();
        close();
    };
    events->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
}

// Both listeners are created anew in each onEnter(), so they are removed and dropped here. The key
// listener captures this and must not outlive the layer's time in the scene.
void PreviewLayer::onExit() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    if (touchListener_)
        events->removeEventListener(touchListener_.get());
    if (keyListener_)
        events->removeEventListener(keyListener_.get());
    touchListener_ = nullptr;
    keyListener_ = nullptr;
    Node::onExit();
}

void PreviewLayer::close() {
    // Each exit move is relative to the current position, so a second run would add up with the
    // first. The flag stays set because the layer is on its way out.
    if (closing_)
        return;
    closing_ = true;
    unschedule("a");
    background_->stopAllActions();
    background_->runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::FadeOut::create(0.8f)));
    // The background takes longest, 0.4 + 0.8 = 1.2 seconds, and the layer is removed at that
    // moment. Lengthening another exit animation past 1.2 seconds would cut it off.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.2f), eng::RemoveSelf::create()));
    // Ends an entrance that may still be running, which would otherwise pull against the exit
    // moves and scales.
    content_->stopAllActions();
    // Dips 92, then flies up 952, a net rise of 860 in 0.48 seconds. The fade below waits 0.16 and
    // lasts 0.32, so it ends at the same time.
    content_->runAction(eng::Sequence::create(eng::MoveBy::create(0.32f, {0.f, -92.f}),
                                              eng::MoveBy::create(0.16f, {0.f, 952.f})));
    content_->runAction(eng::ScaleBy::create(0.32f, 0.8f));
    content_->runAction(eng::Sequence::create(eng::DelayTime::create(0.16f), eng::FadeOut::create(0.32f)));
    if (toolBar_)
        toolBar_->showExitAnimation();
    replay_->stopAllActions();
    // Mirrors the picture: a rise of 12, then a fall of 488, over the same 0.48 seconds as its
    // fade.
    replay_->runAction(eng::Sequence::create(eng::MoveBy::create(0.32f, {0.f, 12.f}),
                                             eng::MoveBy::create(0.16f, {0.f, -488.f})));
    replay_->runAction(eng::FadeOut::create(0.48f));
    closeButton_->stopAllActions();
    closeButton_->runAction(eng::FadeOut::create(0.4f));
    if (author_) {
        author_->stopAllActions();
        author_->runAction(eng::FadeOut::create(0.4f));
    }
}

} // namespace game
