/*
 * Drives start-up from the logo to the hand-over to the next scene. init draws the splash and
 * starts the texture loads; when the last one has reported back, the sheets are registered and
 * loadServerData either schedules the home scene or starts an anonymous sign-in. A failed sign-in
 * leaves the message up until a touch leads back to loadServerData or the skip button calls
 * showHome. The flags signingIn_, errorShown_ and homeShown_ decide which events still count, and
 * showHome acts once however it is reached. onExit drops the splash's own art, while the shared
 * sheets stay registered.
 */
#include "game/shell/SplashScene.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/KPQAd.h"
#include "game/library/PackStore.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/online/FriendManager.h"
#include "game/shell/HomeScene.h"
#include "game/shell/LaunchManager.h"
#include "game/tutorial/TutorialEntry.h"
#include "game/ui/KPQButton.h"
#include "game/ui/TransitionStyle.h"

namespace game {

namespace {

const char* const kSplashSheet = "res/splash.plist";
const char* const kSplashTexture = "res/splash.png";
const char* const kPetTexture = "res/pet.png";
const char* const kPetSheet = "res/pet.plist";
// Loaded in the background; their sheets are added once all have arrived.
const struct {
    // Both loadRes and loadSharedSheets walk this table, so a new entry reaches both, but
    // kBackgroundSheetCount has to grow with it: it sizes the array and is also the number of
    // arrivals the splash waits for.
    const char* texture;
    const char* sheet;
} kBackgroundSheets[SplashScene::kBackgroundSheetCount] = {{"res/v2.png", "res/v2.plist"},
                                                           {"res/pet2.png", "res/pet2.plist"},
                                                           {"res/flags.png", "res/flags.plist"},
                                                           {"res/home.png", "res/home.plist"}};
// Sheets of the later screens (the shop, the galleries, the result screen): their frames are named at once
// and their textures load when a screen first makes a sprite of one, so a home that shows none holds none.
const char* const kOnDemandSheets[] = {"res/shop.plist", "res/gallery.plist", "res/done.plist"};

void nameOnDemandSheets() {
    // A sheet that fails is logged and the loop goes on, so one bad sheet does not keep the others
    // from being named.
    for (const char* sheet : kOnDemandSheets)
        if (!eng::SpriteFrameCache::getInstance().addSpriteFramesOnDemand(sheet))
            eng::logWarning("WARNING: cannot load %s", sheet);
}

// The ripples and the error message are placed from the middle of the screen with y growing
// upward, 272 and 208 below it; kSkipY is measured from the bottom edge instead.
constexpr float kRippleOffsetY = -272.f;
constexpr float kRippleStagger = 0.5f;
constexpr unsigned kRippleRepeats = 9999;
constexpr float kTitleOverlap = 12.f;
constexpr float kErrorOffsetY = -208.f;
constexpr float kErrorTextSize = 32.f;
constexpr uint32_t kErrorTextColor = 0xFF97A8C9;
constexpr float kSkipY = 162.f;
const eng::Size kSkipSize{152.f, 68.f};
const eng::Rect kSkipInsets{10.f, 10.f, 2.f, 2.f};
constexpr float kSkipTextSize = 24.f;

// Holds what setAccount stored. Until then its functions are empty, which playerAccount takes as
// no override.
SplashScene::Account& accountOverride() {
    static SplashScene::Account account;
    return account;
}

SplashScene::Account playerAccount() {
    // signInAnonymously alone marks an override, so a replacement must fill in the two queries as
    // well: loadServerData calls isSignIn unconditionally, and calling an empty std::function
    // throws.
    if (accountOverride().signInAnonymously)
        return accountOverride();
    return {[] { return AccountManager::getInstance()->isSignIn(); },
            [] { return AccountManager::getInstance()->isSignInBy3rdParty(); },
            [](std::function<void(bool)> callback) {
                AccountManager::getInstance()->signInAnonymously(std::move(callback));
            }};
}

// Falls back to an empty sprite when the frame is missing, so the callers can position and animate
// the result without a null check.
eng::Sprite* splashSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

void loadPetSheet() {
    // The dog's pixel art is drawn at native size and scaled up: nearest-neighbour filtering.
    if (eng::Texture* pet = eng::TextureCache::getInstance().addImage(kPetTexture))
        pet->setAliasTexParameters();
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kPetSheet);
}

void fadeOutIfVisible(eng::Node* node, float seconds) {
    if (node && node->isVisible())
        node->runAction(eng::FadeOut::create(seconds));
}

} // namespace

void SplashScene::setAccount(Account account) {
    accountOverride() = std::move(account);
}

SplashScene* SplashScene::create() {
    auto* scene = new SplashScene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool SplashScene::init() {
    if (!Scene::init())
        return false;
    startTime_ = eng::Clock::nowSeconds();
    // The sheet has to be registered before addLogo and showLoading, which create their sprites by
    // frame name.
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kSplashSheet);
    addLogo();
    showLoading();

    // The splash claims every touch: a touch after a failed sign-in retries.
    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        onTouch();
        return true;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    loadRes();
    return true;
}

void SplashScene::addLogo() {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    backdrop_ = eng::LayerColor::create(eng::Color4B::fromArgb(0xFFFFFFFF), screen.width, screen.height);
    addChild(backdrop_);

    logo_ = splashSprite("kpqlogo.png");
    logo_->setPosition(screen.width / 2, screen.height / 2);
    addChild(logo_);

    // The title's lower edge lies 12 points inside the logo's top.
    title_ = splashSprite("logo_topic.png");
    const float logoTop = logo_->getPositionY() + logo_->getContentSize().height / 2;
    // On a screen 1280 high with a logo of 200 and a title of 100, the logo's top is at 740 and
    // the title's centre at 740 + 50 - 12 = 778, which puts its lower edge at 728.
    title_->setPosition(screen.width / 2, logoTop + title_->getContentSize().height / 2 - kTitleOverlap);
    addChild(title_);
}

void SplashScene::showLoading() {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    for (size_t i = 0; i < ripples_.size(); ++i) {
        // A slot is still filled only if the indicator was not dismissed. dismissLoading empties
        // the slots, so ripples that are fading out are left to remove themselves.
        if (ripples_[i])
            ripples_[i]->removeFromParent();
        eng::Sprite* ripple = splashSprite("loading_circle.png");
        ripple->setPosition(screen.width / 2, screen.height / 2 + kRippleOffsetY);
        ripple->setOpacity(0);
        // One wave: from a small transparent ring, grow to full size while fading in and out again.
        auto* restart = eng::CallFunc::create([ripple] {
            // ScaleTo starts from the current scale, so without this reset the second wave would
            // run from 1 to 1 and the ring would no longer grow.
            ripple->setScale(0.3f);
            ripple->setOpacity(0);
        });
        auto* wave =
            eng::Spawn::create(eng::ScaleTo::create(1.5f, 1.f),
                               eng::Sequence::create(eng::FadeIn::create(0.5f), eng::FadeOut::create(1.f)));
        // The three ripples start at 0, 0.5 and 1 s; as one wave lasts 1.5 s, they stay evenly
        // spaced. The 9999 repeats last a little over four hours.
        ripple->runAction(
            eng::Sequence::create(eng::DelayTime::create(kRippleStagger * float(i)),
                                  eng::Repeat::create(eng::Sequence::create(restart, wave), kRippleRepeats)));
        addChild(ripple);
        ripples_[i] = ripple;
    }
}

void SplashScene::dismissLoading() {
    for (eng::Sprite*& ripple : ripples_) {
        if (!ripple)
            continue;
        // The wave has to stop first, or its own fades and resets would go on changing the opacity
        // this fade-out works on. Emptying the slot right away makes getRippleCount drop to zero
        // while the sprites are still fading for 0.3 s.
        ripple->stopAllActions();
        ripple->runAction(eng::Sequence::create(eng::FadeOut::create(0.3f), eng::RemoveSelf::create()));
        ripple = nullptr;
    }
}

int SplashScene::getRippleCount() const {
    int count = 0;
    for (eng::Sprite* ripple : ripples_)
        count += ripple ? 1 : 0;
    return count;
}

void SplashScene::loadSharedSheets() {
    // Does the loading of loadRes and onBackgroundTextureLoaded in one blocking pass, without
    // going on to the account. When a texture fails to load, the failure is logged and its sheet
    // is still added.
    loadPetSheet();
    nameOnDemandSheets();
    for (const auto& sheet : kBackgroundSheets) {
        if (!eng::TextureCache::getInstance().addImage(sheet.texture))
            eng::logWarning("WARNING: cannot load %s", sheet.texture);
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet.sheet);
    }
}

void SplashScene::loadRes() {
    loadPetSheet();

    // Each pending callback holds a reference, so the splash stays alive until its last texture
    // has been answered for.
    eng::RefPtr<SplashScene> self(this);
    for (const auto& sheet : kBackgroundSheets) {
        eng::TextureCache::getInstance().addImageAsync(
            sheet.texture, [self, name = sheet.texture](eng::Texture* texture) {
                if (!texture)
                    eng::logWarning("WARNING: cannot load %s", name);
                self->onBackgroundTextureLoaded();
            });
    }
}

void SplashScene::onBackgroundTextureLoaded() {
    // Failed loads count as well, since their callback gets here too, so a missing image cannot
    // hold up the start. With four sheets the first three calls return here and the fourth goes
    // on.
    if (++loadedCount_ != kBackgroundSheetCount)
        return;
    for (const auto& sheet : kBackgroundSheets)
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet.sheet);
    nameOnDemandSheets();
    loadServerData();
}

void SplashScene::loadServerData() {
    // A retry comes through here as well, so the sign-in state is asked afresh each time.
    Account account = playerAccount();
    if (account.isSignIn()) {
        if (account.isSignInBy3rdParty())
            StateManager::getInstance().syncFinishTimes();
        PackStore::shared().loadPacks(PuzzlePack::kDaily);
        FriendManager::getInstance().loadFollowing();
        // Home is on a timer of 3 s and does not depend on a result of the requests started above.
        showHomeDelayed(kSignedInHomeDelay);
    } else {
        signIn();
    }
    KPQAd::load();
}

void SplashScene::signIn() {
    Account account = playerAccount();
    // Set before the request: if the callback ran straight away, setting it afterwards would leave
    // signingIn_ true and onTouch would ignore later touches.
    signingIn_ = true;
    eng::RefPtr<SplashScene> self(this);
    account.signInAnonymously([self](bool ok) {
        // An answer that arrives after the hand-over must not bring up the error or ask for the
        // home scene again.
        if (self->homeShown_)
            return;
        self->signingIn_ = false;
        self->dismissLoading();
        if (ok) {
            PackStore::shared().loadPacks(PuzzlePack::kDaily);
            self->showHome();
            return;
        }
        self->errorShown_ = true;
        self->showError();
    });
}

void SplashScene::showError() {
    nimbo::onEvent("Internet_failed");
    // The label and the button are built on the first failure and reused on later ones, since
    // hideError merely makes them invisible.
    if (!errorLabel_)
        createError();
    errorLabel_->setVisible(true);
    errorLabel_->setOpacity(255);
    skipButton_->setVisible(true);
    skipButton_->setOpacity(255);
}

void SplashScene::createError() {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    errorLabel_ =
        eng::Label::createWithSystemFont(L_STR(0), "bold", kErrorTextSize, {}, eng::TextHAlignment::kCenter);
    errorLabel_->setTextColor(eng::Color4B::fromArgb(kErrorTextColor));
    errorLabel_->setAnchorPoint({0.5f, 0.5f});
    errorLabel_->setPosition(screen.width / 2, screen.height / 2 + kErrorOffsetY);
    addChild(errorLabel_);

    skipButton_ = KPQButton::create();
    skipButton_->setBackground("btn_skip_nor.png", kSkipInsets);
    skipButton_->setClickBackground("btn_skip_click.png");
    skipButton_->enableBold();
    skipButton_->setText(L_STR(1), kSkipTextSize, eng::Color4B::fromArgb(kErrorTextColor));
    skipButton_->setContentSize(kSkipSize);
    skipButton_->setAnchorPoint({0.5f, 0.5f});
    skipButton_->setPosition(screen.width / 2, kSkipY);
    // The exit fade runs on the button itself; cascading carries it on to the button's children.
    skipButton_->setCascadeOpacityEnabled(true);
    skipButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        showHome();
        nimbo::onEvent("Internet_failed_skip");
    });
    addChild(skipButton_);
}

void SplashScene::hideError() {
    if (errorLabel_)
        errorLabel_->setVisible(false);
    if (skipButton_)
        skipButton_->setVisible(false);
}

void SplashScene::onTouch() {
    // A touch counts only while the failure message is up, not while textures load, during a
    // sign-in, in the 1 s wait before a retry or once the hand-over has begun.
    if (signingIn_ || !errorShown_ || homeShown_)
        return;
    // Cleared here so that a second touch before the retry starts neither stacks another indicator nor
    // another retry.
    errorShown_ = false;
    hideError();
    showLoading();
    scheduleOnce([this](float) { loadServerData(); }, kRetryDelay, "retry");
}

void SplashScene::showHomeDelayed(float seconds) {
    if (seconds <= 0.f) {
        showHome();
        return;
    }
    // The key lets showHome cancel this timer when something else gets there first.
    scheduleOnce([this](float) { showHome(); }, seconds, "showHome");
}

void SplashScene::showHome() {
    if (homeShown_)
        return;
    // Set before the work below, so that a further call, such as a second press of skip during the
    // transition, turns back at the check above.
    homeShown_ = true;
    // A retry left pending could start another sign-in while the transition plays.
    unschedule("retry");
    unschedule("showHome");
    Sounds::playBackgroundMusic(false);
    // The next scene is created before the exit animation starts, so a failure here does not fade
    // the splash away with nothing to follow it.
    eng::Scene* next = createNextScene();
    if (!next) {
        eng::logError("cannot create the home scene");
        return;
    }
    playExitAnimation();
    eng::Director::getInstance()->replaceScene(
        createTransition(kTransitionDelayBelow, kHomeTransitionSeconds, next));
}

eng::Scene* SplashScene::createNextScene() {
    // Leaving the story (its play button opens a level) returns to a new home scene.
    HomeScene::installHomeFactory();
    // A tutorial that cannot be created is logged and falls through to the home scene, so a first
    // run still gets past the splash.
    if (LaunchManager::needFirstWizard()) {
        if (eng::Scene* story = createTutorialScene())
            return story;
        eng::logError("cannot create the tutorial; going home");
    }
    HomeScene* home = HomeScene::create();
    // The launch work is scheduled on the home scene made here, so the tutorial path returns
    // without it. Its delay of 1.1 s is slightly longer than the 1 s transition.
    if (home)
        home->scheduleOnce([](float) { LaunchManager::onAppLaunch(); }, kLaunchWorkDelay, "launch");
    return home;
}

void SplashScene::playExitAnimation() {
    dismissLoading();
    fadeOutIfVisible(errorLabel_, 0.3f);
    fadeOutIfVisible(skipButton_, 0.3f);
    // The longest of these fades, 0.8 s, is shorter than the 1 s transition that showHome starts
    // right after.
    backdrop_->runAction(eng::FadeOut::create(0.8f));
    logo_->runAction(eng::FadeOut::create(0.5f));
    title_->runAction(eng::FadeOut::create(0.5f));
}

void SplashScene::onExit() {
    Scene::onExit();
    // The frames go first, then the texture belonging to them. A later splash registers the sheet
    // again in init.
    eng::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(kSplashSheet);
    eng::TextureCache::getInstance().removeTextureForKey(kSplashTexture);
}

} // namespace game
