/*
 * Shows the whole big puzzle with a play button and leads on to the next slice, after a video if
 * that slice is locked. init lays out the screen around a BigLevelWidget, and startEnterAnimation,
 * called separately, fades it in while an arriving slice lands. The button goes through startPlay,
 * which either calls play at once or leaves that to onRewardReceived. play then replaces this
 * scene with the slice screen while the widget sends the slice's outline ahead.
 */
#include "game/big/BigPreviewScene.h"

#include "game/pethome/PetHomeEntry.h"

#include "game/base/StringTable.h"
#include "game/big/BigGameScene.h"
#include "game/big/BigLevelWidget.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/library/BigLevel.h"
#include "game/play/PlayEntry.h"
#include "game/ui/Align.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"

namespace game {
namespace {

constexpr int kContinueText = 192; // "CONTINUE"
constexpr int kPlayNowText = 216;  // "PLAY NOW"
// Offsets from the screen's centre. The 900 point widget ends 330 below the centre and the 118
// point button starts 361 below it, so 31 points stay free between them.
constexpr float kWidgetRaise = 120.f;
constexpr float kButtonDrop = 420.f;
constexpr float kFadeOutSeconds = 0.2f;

} // namespace

BigPreviewScene* BigPreviewScene::create(BigLevel* level, int arriving) {
    auto* scene = new BigPreviewScene();
    if (!scene->init(level, arriving)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Covers a scene destroyed without onExit having removed it from the manager.
BigPreviewScene::~BigPreviewScene() {
    if (listening_)
        AdManager::getInstance().removeListener(this);
}

bool BigPreviewScene::init(BigLevel* level, int arriving) {
    // A puzzle without slices is refused, as there would be nothing to play; create then returns
    // null.
    if (!level || level->getSliceCount() == 0 || !Scene::init())
        return false;
    level_ = level;
    const eng::Size screen = getScreenSize();
    setCascadeOpacityEnabled(true);
    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kBackgroundColor), screen.width, screen.height));
    if (eng::Sprite* bottom = eng::Sprite::createWithSpriteFrameName("big/bottom.png")) {
        bottom->setAnchorPoint({0.5f, 0.f});
        // Scaled by width alone, so the image spans the screen and keeps its proportions.
        bottom->setScale(screen.width / bottom->getContentSize().width);
        bottom->setPosition(screen.width / 2, 0.f);
        addChild(bottom, 1);
    }

    backButton_ = KPQButton::create("big/btn_back.png");
    backButton_->setCallBack([](KPQButton*) { SceneStack::back(); });
    backButton_->doLayout();
    addChild(backButton_.get(), kZMenu);
    Align(backButton_.get()).leftMargin(0.f).topMargin(48.f);

    // The slot is created even when there is no badge to put in it, because startEnterAnimation
    // passes it to flyRewardBricks.
    petSlot_ = eng::Node::create();
    petSlot_->setAnchorPoint({0.5f, 0.5f});
    petSlot_->setContentSize({180.f, 90.f});
    addChild(petSlot_.get(), kZMenu);
    Align(petSlot_.get()).rightMargin(12.f).topMargin(48.f);
    if (eng::Node* badge = createPetHud()) {
        badge->setPosition(petSlot_->getContentSize().width / 2 - 10.f, petSlot_->getContentSize().height / 2);
        petSlot_->addChild(badge);
    }

    widget_ = BigLevelWidget::create(level, arriving);
    // Failing here makes create release the half-built scene along with the children added so far.
    if (!widget_)
        return false;
    widget_->setPosition(getCenter() + eng::Vec2(0.f, kWidgetRaise));
    addChild(widget_.get(), 10);
    widget_->startAnimating();

    playButton_ = KPQButton::create();
    playButton_->setBackground("btn/yellow128.png", eng::Rect(30, 30, 4, 4));
    // The label and the video mark are set once, from the progress at creation. Playing on
    // replaces this scene, so they are not refreshed.
    playButton_->setText(L_STR(level->getFinishCount() > 0 ? kContinueText : kPlayNowText), 40.f,
                         eng::Color4B::fromArgb(kButtonTextColor));
    playButton_->enableBold();
    if (level->isNextLocked()) {
        playButton_->setIcon("big/ic_ad.png");
        playButton_->setTextAlign(KPQButton::kHorizontal);
        playButton_->setTextMargin(10.f);
    }
    playButton_->setContentSize({660.f, 118.f});
    playButton_->doLayout();
    playButton_->setPosition(getCenter() - eng::Vec2(0.f, kButtonDrop));
    playButton_->setCallBack([this](KPQButton*) { startPlay(); });
    addChild(playButton_.get(), kZMenu);
    // The button breathes to draw the eye.
    playButton_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.05f), eng::ScaleTo::create(0.5f, 1.f))));
    return true;
}

void BigPreviewScene::onEnter() {
    Scene::onEnter();
    // The flag keeps registration paired with onExit, however often the scene is entered.
    if (!listening_) {
        AdManager::getInstance().addListener(this);
        listening_ = true;
    }
}

void BigPreviewScene::onExit() {
    if (listening_) {
        AdManager::getInstance().removeListener(this);
        listening_ = false;
    }
    Scene::onExit();
}

// To be called after create, once the scene is to appear. The opacity drops to 0 first so the fade
// starts from nothing; it takes half of `seconds`, the same time as the slice's flight.
void BigPreviewScene::startEnterAnimation(float seconds) {
    widget_->startEnterAnimation(seconds);
    setOpacity(0);
    runAction(eng::FadeIn::create(seconds / 2));
    flyRewardBricks(this, petSlot_.get(), seconds, kZMenu);
}

void BigPreviewScene::startPlay() {
    nimbo::onEvent("Big_Puzzle_play_click");
    if (!level_->isNextLocked()) {
        play();
        return;
    }
    // Set before the ad is requested, so that a reward arriving during the call still counts.
    waitingForVideo_ = true;
    if (level_->getStoreIndex() == 0)
        nimbo::onEvent("Burger_unlock_click");
    AdManager::getInstance().show(kAdUnlockBig);
}

void BigPreviewScene::onRewardReceived(int unit) {
    // Gallery cells listen for the same unit, so a reward counts here only if this screen asked
    // for it.
    if (unit != kAdUnlockBig || !waitingForVideo_)
        return;
    // Cleared first, so one video starts one slice.
    waitingForVideo_ = false;
    play();
}

void BigPreviewScene::play() {
    // Here -1 picks the next slice, and true marks it as started from the overview, which is where
    // leaving it leads back to. The slice screen is created before anything changes, so a failure
    // leaves this screen as it was.
    BigGameScene* game = BigGameScene::create(level_.get(), -1, true);
    if (!game)
        return;
    eng::Director::getInstance()->replaceScene(createTransition(kTransitionDelayBelow, kPlaySeconds, game));
    // The new screen's entrance and this one's outline flight both get the transition's duration,
    // so they run side by side and the outline reaches its board position halfway through.
    game->startEnterAnimation(kPlaySeconds);
    widget_->startExitAnimation(kPlaySeconds);
    runAction(eng::FadeOut::create(kFadeOutSeconds));
}

} // namespace game
