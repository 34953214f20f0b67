/*
 * Presents one locked level as an offer whose content fades in and out as a whole over a steady
 * background. The frame and the main button both lead to unlock, which hands the level to
 * AdManager; the close button and the back key both lead to close, which fades the content and
 * then goes back through SceneStack. Once closing_ is set, neither path does anything more.
 * getState wraps the level in a state whose restore builds a fresh scene.
 */
#include "game/gallery/UnlockScene.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/economy/AdManager.h"
#include "game/library/LevelData.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelThumb2.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {

namespace {

const eng::Rect kButtonInsets{40, 30, 20, 50};
constexpr float kThumbSide = 320.f;
// The centre of the frame's white panel, above the padlock on its lower edge.
constexpr float kPanelCentreY = 266.f;

// The state keeps the level: the offer comes back as it was.
class UnlockState : public SceneState {
public:
    static UnlockState* create(LevelData* level) {
        auto* state = new UnlockState();
        state->level = level;
        state->autorelease();
        return state;
    }
    eng::Scene* restore() override { return UnlockScene::create(level.get()); }
    // A counted reference, so the level stays alive after the scene that produced the state is
    // gone.
    eng::RefPtr<LevelData> level;
};

} // namespace

UnlockScene* UnlockScene::create(LevelData* level) {
    auto* scene = new UnlockScene();
    if (!scene->initWithLevel(level)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool UnlockScene::initWithLevel(LevelData* level) {
    if (!level || !Scene::init())
        return false;
    level_ = level;
    const eng::Size screen = getScreenSize();
    const eng::Vec2 centre{screen.width / 2, screen.height / 2};
    // Added to the scene and not to content_, so it keeps its full opacity while the content
    // fades.
    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kBackgroundColor), screen.width, screen.height), -10);

    content_ = eng::Node::create();
    content_->setContentSize(screen);
    // Cascading passes this node's opacity on to its children, so a single fade action drives the
    // whole offer. Starting at 0 hides it until the delayed fade-in.
    content_->setCascadeOpacityEnabled(true);
    content_->setOpacity(0);
    addChild(content_);

    // The thumbnail in its locked frame; tapping it asks for the video too.
    auto* frame = KPQButton::create("stage/lock_big.png");
    frame->setPosition(centre + eng::Vec2(0, 150));
    frame->setCallBack([this](KPQButton*) { unlock(); });
    content_->addChild(frame);
    auto* thumb = LevelThumb2::create({kThumbSide, kThumbSide});
    thumb->setData(level);
    // The thumbnail is a child of the frame, so this is in the frame's coordinates and not the
    // screen's.
    thumb->setPosition(frame->getContentSize().width / 2, kPanelCentreY);
    frame->addChild(thumb, 1);

    // A level without a user is credited like a KPQ one, which also keeps the null user from being
    // dereferenced.
    const std::string author = level->isByKPQ() || !level->user ? "KPQ" : level->user->getDisplayName();
    auto* byline = eng::Label::createWithSystemFont(L_STR2(191, author.c_str()), "", 28.f);
    byline->setTextColor(eng::Color4B::fromArgb(0xFFD5E0F0));
    byline->setAnchorPoint({0.5f, 0.5f});
    // Half the frame's height and 50 more below the frame's position: a height of 500 gives 150 -
    // 250 - 50, or 150 below the screen's centre.
    byline->setPosition(centre + eng::Vec2(0, 150 - frame->getContentSize().height / 2 - 50));
    content_->addChild(byline);

    unlock_ = KPQButton::create();
    unlock_->setBackground("done/btn_continue.png", kButtonInsets);
    unlock_->setText(L_STR(60), 40.f, eng::Color4B::fromArgb(0xFF333333));
    unlock_->enableBold();
    unlock_->setContentSize({675, 118});
    unlock_->setPosition(centre - eng::Vec2(0, 400));
    unlock_->setCallBack([this](KPQButton*) { unlock(); });
    content_->addChild(unlock_);

    auto* offer = eng::Label::createWithSystemFont(L_STR(59), "", 28.f, {675, 0}, eng::TextHAlignment::kCenter);
    offer->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
    offer->setAnchorPoint({0.5f, 0.5f});
    offer->setPosition(unlock_->getPosition() + eng::Vec2(0, 100));
    content_->addChild(offer);

    close_ = KPQButton::create("done/btn_close.png");
    close_->setPosition(screen.width - 60, getTop() - 50);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        close();
    });
    content_->addChild(close_);

    // The content is invisible for the first 0.4 seconds and fully shown after 0.8.
    content_->runAction(eng::Sequence::create(eng::DelayTime::create(kFadeDelay), eng::FadeIn::create(kFadeInSeconds)));

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        // Stops the key here, so that one press is not also taken as a back command by another
        // listener.
        event->stopPropagation();
        close();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void UnlockScene::unlock() {
    // The buttons are still visible during the fade-out, and a tap then must not start a video.
    if (closing_)
        return;
    Sounds::playEffect(Sounds::kClick);
    AdManager::getInstance().unlockLevel(level_.get());
}

void UnlockScene::close() {
    if (closing_)
        return;
    // Set before anything else, so a second tap or back key cannot schedule another return and
    // leave two screens.
    closing_ = true;
    // The fade-in may still be waiting or running, and would compete with the fade-out for the
    // same opacity.
    content_->stopAllActions();
    content_->runAction(eng::Sequence::create(eng::DelayTime::create(kFadeDelay), eng::FadeOut::create(kFadeOutSeconds)));
    // The wait of 1.2 seconds equals the 0.4 delay plus the 0.8 fade, so these three constants
    // have to change together.
    scheduleOnce([](float) { SceneStack::back(); }, kCloseSeconds, "close");
}

SceneState* UnlockScene::getState() {
    return UnlockState::create(level_.get());
}

} // namespace game
