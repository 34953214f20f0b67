/*
 * Shows a month's reward and hands it out. initWithPack() reads once whether the month is all
 * done, and that choice picks the texts, the cup picture, the button's width and what its press
 * does. For a finished month the press goes to collectRewards(), which marks the pack first, gives
 * the hints at once and spreads the other gifts over a timed sequence that ends by closing the
 * dialog.
 */
#include "game/daily/DailyRewardDialog.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/economy/CoinManager.h"
#include "game/library/DailyPack.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {

namespace {

constexpr uint32_t kTitleColor = 0xFF333333;
constexpr uint32_t kTextColor = 0xFF606060;
constexpr float kItemSpacing = 170.f;
const char* const kItemPictures[4] = {"checkin/items/hint2.png", "checkin/items/food2.png",
                                      "checkin/items/water.png", "checkin/items/ticket2.png"};

eng::Label* addLabel(eng::Node* parent, const std::string& text, float size, uint32_t color, eng::Vec2 at,
                     bool bold = true) {
    eng::Label* label = eng::Label::createWithTTF(text, bold ? defaultBoldFontName() : defaultFontName(), size);
    label->setTextColor(eng::Color4B::fromArgb(color));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    parent->addChild(label, 2);
    return label;
}

} // namespace

DailyRewardDialog* DailyRewardDialog::create(DailyPack* pack) {
    auto* dialog = new DailyRewardDialog();
    if (!dialog->initWithPack(pack)) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

DailyRewardDialog* DailyRewardDialog::show(DailyPack* pack) {
    return DialogBase::show<DailyRewardDialog>(kPop, 0.f, nullptr, pack);
}

eng::Node* DailyRewardDialog::createContent(eng::Size size) {
    eng::Node* content = eng::Scale9Sprite::createWithSpriteFrameName("dialog/bg.png", eng::Rect(20, 20, 40, 40));
    // Without the background frame a plain node takes its place, with the same size, anchor and
    // position, so the layout inside does not change.
    if (!content)
        content = eng::Node::create();
    content->setAnchorPoint({0.5f, 0.5f});
    content->setContentSize(size);
    content->setPosition(getCenter());
    return content;
}

bool DailyRewardDialog::initWithPack(DailyPack* pack) {
    // A null pack is refused before the base dialog is set up, and create() then returns null.
    if (!pack || !DialogBase::init({kWidth, kHeight}))
        return false;
    // Held by a counted reference, because the button may use the pack long after the caller has
    // let go of it.
    pack_ = pack;
    congratulation_ = pack->isAllDone();
    eng::Node* content = getContent();
    const float middle = kWidth / 2;

    addLabel(content, L_STR(congratulation_ ? 242 : 239), 32.f, kTitleColor, {middle, kHeight - 60.f});

    // The cup with the month's name on its ribbon.
    if (auto* cup = eng::Sprite::createWithSpriteFrameName(congratulation_ ? "daily/reward_cup.png"
                                                                            : "daily/reward_dis.png")) {
        cup->setPosition(middle, kHeight - 250.f);
        content->addChild(cup, 1);
        // Added to the cup itself, so the name is centred on the cup's own width and appears only
        // if the cup does.
        addLabel(cup, pack->getName(), 28.f, 0xFFFFFFFF, {cup->getContentSize().width / 2, 52.f});
    }

    eng::Label* text = eng::Label::createWithTTF(L_STR(congratulation_ ? 243 : 240), defaultFontName(), 30.f,
                                                 {540.f, 0.f}, eng::TextHAlignment::kCenter);
    text->setTextColor(eng::Color4B::fromArgb(kTextColor));
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(middle, kHeight - 450.f);
    content->addChild(text, 2);

    // The four gifts, 170 points apart.
    for (int i = 0; i < 4; ++i) {
        // Subtracting 1.5 centres the row of four. With the middle at 347 the offsets are -255,
        // -85, 85 and 255, which puts the boxes at x 92, 262, 432 and 602.
        const eng::Vec2 at{middle + kItemSpacing * (float(i) - 1.5f), 290.f};
        auto* box = eng::Sprite::createWithSpriteFrameName("daily/reward_item.png");
        // A missing box drops its picture and its count too, while the other gifts keep their
        // places.
        if (!box)
            continue;
        box->setPosition(at);
        content->addChild(box, 1);
        if (auto* item = eng::Sprite::createWithSpriteFrameName(kItemPictures[i])) {
            item->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2 + 6.f);
            box->addChild(item);
        }
        addLabel(content, "X" + std::to_string(kRewardCount), 32.f, kTitleColor, at - eng::Vec2(0, 104.f));
    }

    button_ = KPQButton::create();
    button_->setBackground("btn/bg_blue.png", eng::Rect(30, 30, 4, 4));
    button_->setText(L_STR(congratulation_ ? 244 : 241), 40.f, eng::Color4B(255, 255, 255, 255));
    button_->enableBold();
    button_->setContentSize({congratulation_ ? 660.f : 510.f, 132.f});
    button_->setPosition(middle, 90.f);
    button_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (congratulation_)
            collectRewards();
        else
            dismiss();
    });
    content->addChild(button_, 3);
    return true;
}

bool DailyRewardDialog::collectRewards() {
    // collecting_ stops a second press on this dialog, and the pack's own mark stops another
    // dialog for the same month. isAllDone() is asked again because congratulation_ was read when
    // the dialog was built.
    if (!congratulation_ || collecting_ || pack_->isRewardCollected() || !pack_->isAllDone())
        return false;
    collecting_ = true;
    // The later gifts and the closing run as actions on this dialog, so it has to stay up until
    // the sequence ends.
    setCancelable(false);
    // Marked (and saved) before anything is given.
    pack_->setRewardCollected();
    CoinManager::shared().addHints(kRewardCount);
    auto step = [] { return eng::DelayTime::create(kStepSeconds); };
    // The steps are 1.5 seconds each: hints have already been given at 0, food follows at 1.5,
    // water at 3, fast passes at 4.5, and the dialog closes at 6. The return value comes back at
    // once, before these later gifts.
    runAction(eng::Sequence::create(
        step(), eng::CallFunc::create([] { CoinManager::shared().addFood(kRewardCount); }), step(),
        eng::CallFunc::create([] { CoinManager::shared().addWater(kRewardCount); }), step(),
        eng::CallFunc::create([] { CoinManager::shared().addFastPass(kRewardCount); }), step(),
        eng::CallFunc::create([this] { dismiss(); })));
    return true;
}

} // namespace game
