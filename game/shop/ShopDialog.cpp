/*
 * Builds the coin shop once, in init, and after that reacts to callbacks. A tap on the free button
 * goes through onFreeCoins to the AdManager, and the outcome comes back separately through
 * onRewardReceived, which needs the dialog to be registered as a listener between onEnter and
 * onExit. onEnter also stamps the time that onCancel measures against. Positions count upwards
 * from the bottom edge, so whatever sits near the top is placed by subtracting from kHeight.
 */
#include "game/shop/ShopDialog.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/shop/CoinCounter.h"
#include "game/shop/ShopParts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr int kTitleText = 169;     // "SHOP"
constexpr int kPinchText = 171;     // "Pinch of Coins"
constexpr float kHeaderHeight = 104.f;
constexpr float kCardWidth = 580.f;
constexpr float kCardHeight = 640.f;
constexpr uint32_t kCardText = 0xFF1B4F8A;
constexpr uint32_t kPriceText = 0xFFE08A00;
// Touches outside the panel are ignored this long after it came on screen.
constexpr int64_t kCancelGuardNanos = 400'000'000;

} // namespace

ShopDialog* ShopDialog::create() {
    auto* dialog = new ShopDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

eng::Node* ShopDialog::createContent(eng::Size size) {
    return createHeadedPanel(size);
}

// The base must be initialised first, because getContent supplies the parent for everything added
// here. Counting down from 970, the title is centred at 918 and the balance at 970 - 104 - 62 =
// 804.
bool ShopDialog::init() {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    eng::Node* content = getContent();
    const float top = kHeight;

    addShopLabel(content, L_STR(kTitleText), 52.f, 0xFFFFFFFF, {kWidth / 2, top - kHeaderHeight / 2});

    closeButton_ = KPQButton::create("shop/btn_close.png");
    closeButton_->setPosition(kWidth - 52.f, top - kHeaderHeight / 2 - 2.f);
    closeButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(closeButton_, 3);

    counter_ = CoinCounter::create();
    counter_->setAnchorPoint({0.5f, 0.5f});
    counter_->setPosition(kWidth / 2, top - kHeaderHeight - 62.f);
    content->addChild(counter_, 2);

    buildCard(content);
    return true;
}

void ShopDialog::buildCard(eng::Node* content) {
    // If the frame is missing, a plain node of the same size takes its place, so the children
    // below keep their parent and their positions.
    eng::Node* card = eng::Scale9Sprite::createWithSpriteFrameName("shop/card_bg.png", eng::Rect(30, 30, 20, 20));
    if (!card)
        card = eng::Node::create();
    card->setAnchorPoint({0.5f, 0.5f});
    card->setContentSize({kCardWidth, kCardHeight});
    // The centre lies at 48 + 320 = 368, so the card runs from y 48 to 688 and leaves 46 free on
    // each side. Positions after this are local to the card.
    card->setPosition(kWidth / 2, 48.f + kCardHeight / 2);
    content->addChild(card, 1);

    addShopLabel(card, L_STR(kPinchText), 46.f, kCardText, {kCardWidth / 2, kCardHeight - 62.f});

    const eng::Vec2 bagAt(kCardWidth / 2, kCardHeight / 2 + 60.f);
    if (eng::ParticleSystem* sparkles = eng::ParticleSystem::create("res/particle_shop.plist")) {
        sparkles->setPosition(bagAt);
        card->addChild(sparkles, 3);
    }
    if (eng::Sprite* bag = eng::Sprite::createWithSpriteFrameName("shop/bag1.png")) {
        bag->setPosition(bagAt);
        // The breathing loop returns to this same 1.3, so a new round starts without a jump.
        bag->setScale(1.3f);
        card->addChild(bag, 2);
        // The bag breathes a little so the card feels alive.
        bag->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::EaseSineInOut::create(eng::ScaleTo::create(0.8f, 1.36f)),
                                  eng::EaseSineInOut::create(eng::ScaleTo::create(0.8f, 1.3f)))));
        // Kept for the hop in onRewardReceived; it stays null when the bag's frame is missing. The
        // card owns the sprite.
        bag_ = bag;
    }

    // The price row: the coin and "50".
    const float rowY = 214.f;
    if (eng::Sprite* coin = eng::Sprite::createWithSpriteFrameName("ic_coin.png")) {
        coin->setPosition(kCardWidth / 2 - 40.f, rowY);
        card->addChild(coin, 2);
    }
    eng::Label* amount = addShopLabel(card, std::to_string(AdManager::kVideoCoins), 48.f, kPriceText,
                                      {kCardWidth / 2 + 28.f, rowY});
    amount->setAnchorPoint({0.5f, 0.5f});

    freeButton_ = KPQButton::create("ic_video.png");
    freeButton_->setBackground("btn/green2.png", eng::Rect(30, 30, 4, 4));
    freeButton_->setTextAlign(KPQButton::kHorizontal);
    freeButton_->setText("Free", 44.f, eng::Color4B(255, 255, 255, 255));
    freeButton_->enableBold();
    freeButton_->setTextMargin(18.f);
    if (freeButton_->getIcon())
        freeButton_->getIcon()->setScale(1.5f);
    freeButton_->setContentSize({320.f, 110.f});
    freeButton_->setPosition(kCardWidth / 2, 100.f);
    freeButton_->setCallBack([this](KPQButton*) { onFreeCoins(); });
    card->addChild(freeButton_, 2);
}

// The guard stands before the sound and the event, so an ignored tap is neither heard nor counted.
// Nothing is granted here: the call just asks for the video.
void ShopDialog::onFreeCoins() {
    AdManager& ads = AdManager::getInstance();
    if (isDismissed() || ads.isPlaying())
        return; // one video at a time: a second tap waits for the first to settle
    Sounds::playEffect(Sounds::kClick);
    nimbo::onEvent("Shop_free_coin_video_show");
    ads.show(kAdCoins);
}

// With the shop entered at 1.0 s, a cancel at 1.3 s is dropped and one at 1.4 s passes. The close
// button calls dismiss directly and is not held back by this.
void ShopDialog::onCancel() {
    if (eng::Clock::monotonicNanos() - enteredAt_ < kCancelGuardNanos)
        return;
    DialogBase::onCancel();
}

// The stamp is taken here and not in init, so the delay counts from the moment the dialog enters
// the scene.
void ShopDialog::onEnter() {
    DialogBase::onEnter();
    enteredAt_ = eng::Clock::monotonicNanos();
    AdManager::getInstance().addListener(this);
}

// Must mirror onEnter, or the manager would keep a listener that has left the scene.
void ShopDialog::onExit() {
    AdManager::getInstance().removeListener(this);
    DialogBase::onExit();
}

// Other units are ignored. The hop moves up 24 and down 24, so the bag ends where it began, and as
// it changes position and not scale it can run alongside the breathing.
void ShopDialog::onRewardReceived(int unit) {
    // The coins themselves were added by the video manager (with their animation); the counter follows
    // by itself. The bag hops to say thanks.
    if (unit == kAdCoins && bag_)
        bag_->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::MoveBy::create(0.15f, {0.f, 24.f})),
                                              eng::MoveBy::create(0.15f, {0.f, -24.f})));
}

} // namespace game
