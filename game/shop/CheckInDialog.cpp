/*
 * Lays the gift calendar out once and later rebuilds parts of it from CheckInManager, which holds
 * the claim state; the dialog itself keeps node pointers and the time of its last claim. init()
 * builds the top bar, the cells and the footer over the page made by createContent(). A claim
 * comes straight from onOk() or, for the two video buttons, through onRewardReceived() once
 * AdManager reports the reward, and both paths end in refreshAfterClaim(). The creation time is
 * shared by the dialogs of one run through lastCreation(), which isReady() reads to space out
 * automatic openings.
 */
#include "game/shop/CheckInDialog.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CheckInManager.h"
#include "game/shop/CoinCounter.h"
#include "game/shop/ShopEntry.h"
#include "game/shop/ShopParts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include <optional>

namespace game {

namespace {

constexpr int kTitleText = 108;   // "DAILY GIFT"
constexpr int kClaimedText = 109; // "Claimed"
constexpr int kTodayText = 110;   // "Today"
constexpr int kNextDayText = 111; // "Next Day"
constexpr int kClaimText = 112;   // "CLAIM"
constexpr int kOkText = 107;      // "OK"

constexpr float kCellWidth = 124.f;
constexpr float kCellHeight = 150.f;
// Measured from centre to centre: with cells 150 high, 97 remain between two rows for the label
// that hangs 24 below its cell.
constexpr float kRowSpacing = 247.f;
constexpr float kFooterHeight = 350.f;
constexpr uint32_t kDayText = 0xFF1B4F8A;
constexpr uint32_t kTodayColour = 0xFFFF4F8A;
constexpr uint32_t kClaimedColour = 0xFF495CAB;
// Presses this soon after a claim are ignored: the second tap of a double tap lands on the new footer.
constexpr int64_t kPressGuardNanos = 400'000'000;

// Empty until a calendar has been created in this run, in which case isReady() skips the reopen
// test. The static lives in the function, so every dialog of the run shares it.
std::optional<int64_t>& lastCreation() {
    static std::optional<int64_t> created;
    return created;
}

int64_t monotonicNow() {
    return eng::Clock::monotonicNanos();
}

} // namespace

CheckInDialog* CheckInDialog::create() {
    auto* dialog = new CheckInDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

bool CheckInDialog::isReady() {
    const int64_t now = eng::Clock::nowSeconds();
    // A launch time that was not stored reads as 0, which makes the difference huge and passes the
    // test. With a stored time, 7199 seconds is still too early and 7200 is enough.
    if (now - Settings::getInt(Settings::kFirstLaunchTime, 0) < kFirstLaunchGrace)
        return false;
    if (CheckInManager::shared().isTodayChecked())
        return false;
    // Both sides come from Clock::nowSeconds(), as init() stores it; the press guard uses the
    // monotonic clock, and the two must not be mixed.
    if (lastCreation() && now - *lastCreation() < kReopenGrace)
        return false;
    return AdManager::getInstance().isReady(kAdCheckinDouble);
}

void CheckInDialog::resetCreationTime() {
    lastCreation().reset();
}

std::string CheckInDialog::getGiftPicture(const DailyGift& gift, bool claimed) {
    std::string name;
    switch (gift.type) {
    case kItemCoin:
        // Five coins give coin1 and six give coin2, while tickets, food and hints change picture
        // at two. Two tickets on a claimed day thus become "checkin/items/ticket2_dis.png".
        name = gift.count < 6 ? "coin1" : "coin2";
        break;
    case kItemTicket:
        name = gift.count < 2 ? "ticket1" : "ticket2";
        break;
    case kItemFood:
        name = gift.count < 2 ? "food1" : "food2";
        break;
    case kItemHint:
        name = gift.count < 2 ? "hint1" : "hint2";
        break;
    case kItemWater:
        name = "water";
        break;
    }
    return "checkin/items/" + name + (claimed ? "_dis" : "") + ".png";
}

eng::Node* CheckInDialog::createContent(eng::Size size) {
    // The page: a soft pink-to-blue wash over the whole screen.
    auto* page = eng::LayerGradient::create(eng::Color4B::fromArgb(0xFFFFE3EE), eng::Color4B::fromArgb(0xFFD9ECFF),
                                            {0.f, -1.f}, size);
    // Without this the anchor set next would not count for the position, and the page's corner
    // instead of its middle would land on the centre.
    page->setIgnoreAnchorPointForPosition(false);
    page->setAnchorPoint({0.5f, 0.5f});
    page->setPosition(getCenter());
    return page;
}

bool CheckInDialog::init() {
    if (!DialogBase::init(getScreenSize()))
        return false;
    // Stored after the base init has succeeded, so a dialog that failed there does not hold back
    // the next automatic opening.
    lastCreation() = eng::Clock::nowSeconds();
    nimbo::onEvent("Daily_gift_show");
    buildTop();
    for (int i = 0; i < CheckInManager::kDays; ++i)
        buildCell(i);
    // The arrows between neighbours of a row.
    for (int i = 0; i < CheckInManager::kDays; ++i) {
        // Indices 4, 9 and 14 end a row and have no right-hand neighbour; skipping them also keeps
        // i + 1 within the fifteen cells.
        if (i % 5 == 4)
            continue;
        const eng::Vec2 between = (cellPosition(i) + cellPosition(i + 1)) * 0.5f;
        addShopSprite(getContent(), "checkin/arrow.png", between, 1.f, 1);
    }
    buildFooter();
    return true;
}

void CheckInDialog::buildTop() {
    eng::Node* content = getContent();
    const eng::Size size = content->getContentSize();
    const float barY = size.height - 70.f;

    backButton_ = KPQButton::create("checkin/btn_back.png");
    backButton_->setPosition(64.f, barY);
    backButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(backButton_, 3);

    counter_ = CoinCounter::create("checkin/coin_bg.png");
    // Anchored at its right end because CoinCounter::refresh() changes the width with the balance:
    // a longer number grows to the left and the margin of 28 stays.
    counter_->setAnchorPoint({1.f, 0.5f});
    counter_->setPosition(size.width - 28.f, barY);
    counter_->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        openShop();
    });
    content->addChild(counter_, 3);

    const eng::Vec2 bannerAt(size.width / 2, size.height - 186.f);
    addShopSprite(content, "checkin/top_bg.png", bannerAt, 1.f, 1);
    addShopLabel(content, L_STR(kTitleText), 46.f, 0xFFFFFFFF, bannerAt + eng::Vec2(0.f, 8.f));
}

// Spreads five cells over the width with six equal gaps, the outer margins included, and returns a
// cell's centre. On a page 720 wide the gap is (720 - 620) / 6, about 16.7; index 7 is row 1,
// column 2, so x is 50 + 248 + 62 = 360, the middle, and y is 247 below the first row.
eng::Vec2 CheckInDialog::cellPosition(int index) const {
    const eng::Size size = getContent()->getContentSize();
    const float gap = (size.width - 5 * kCellWidth) / 6;
    const int row = index / 5;
    const int column = index % 5;
    const float firstRowY = size.height - 340.f;
    return {gap * float(column + 1) + kCellWidth * float(column) + kCellWidth / 2,
            firstRowY - kRowSpacing * float(row)};
}

void CheckInDialog::buildCell(int index) {
    CheckInManager& checkIn = CheckInManager::shared();
    eng::Node* content = getContent();
    // On a rebuild the old cell goes first and takes its pictures and label with it, as they are
    // its children. Both arrays are then pointed at the new nodes, so a cell pointer fetched
    // before a claim must not be kept.
    if (cells_[size_t(index)])
        cells_[size_t(index)]->removeFromParent();

    // The index names the day the next claim will take, so it has moved on once a claim is made:
    // after day 3 is claimed, index 2 lies below it and reads as claimed, and index 3 is current.
    const int current = checkIn.getTodayIndex();
    const bool claimed = index < current;
    const bool isCurrent = index == current;
    const bool isLast = index == CheckInManager::kDays - 1;
    const DailyGift gift = checkIn.getItems()[size_t(index)];

    auto* cell = eng::Node::create();
    cell->setContentSize({kCellWidth, kCellHeight});
    cell->setAnchorPoint({0.5f, 0.5f});
    cell->setPosition(cellPosition(index));
    content->addChild(cell, 2, kCellTagBase + index);
    cells_[size_t(index)] = cell;

    const eng::Vec2 middle(kCellWidth / 2, kCellHeight / 2 + 6.f);
    addShopSprite(cell, isCurrent ? "checkin/items/bg_red.png" : "checkin/items/bg_nor.png",
                  {kCellWidth / 2, kCellHeight / 2}, 1.f, 0);
    if (!claimed) {
        if (eng::ParticleSystem* sparkles = eng::ParticleSystem::create("res/particle_shop.plist")) {
            sparkles->setPosition(middle);
            sparkles->setScale(0.5f);
            cell->addChild(sparkles, 2);
        }
    }
    // The last day shows its own picture whatever its gift is, and for the same reason gets no
    // count badge below.
    addShopSprite(cell, isLast ? "checkin/items/lastday.png" : getGiftPicture(gift, claimed), middle,
                  isLast ? 0.95f : 1.f, 1);
    if (isCurrent && !isLast) {
        const eng::Vec2 badgeAt(kCellWidth / 2, 22.f);
        addShopSprite(cell, "checkin/count_bg.png", badgeAt, 1.f, 3);
        addShopLabel(cell, "x" + std::to_string(gift.count), 24.f, 0xFFFFFFFF, badgeAt, 4);
    }

    std::string text;
    uint32_t colour = kDayText;
    if (claimed) {
        text = L_STR(kClaimedText);
        colour = kClaimedColour;
    } else if (isCurrent) {
        // With today's claim made, the current cell stands for the following day, hence the other
        // word.
        text = L_STR(checkIn.isTodayChecked() ? kNextDayText : kTodayText);
        colour = kTodayColour;
    } else {
        text = "Day " + std::to_string(index + 1);
    }
    cellLabels_[size_t(index)] = addShopLabel(cell, text, 28.f, colour, {kCellWidth / 2, -24.f});
}

// Builds the footer anew from the manager's state, so it can follow any claim. Three outcomes are
// possible: double and OK before today's claim, the next-day video after it, or no button when no
// further claim is allowed today.
void CheckInDialog::buildFooter() {
    CheckInManager& checkIn = CheckInManager::shared();
    eng::Node* content = getContent();
    if (footer_)
        footer_->removeFromParent();
    // The old buttons went with the old footer. Clearing the pointers first keeps the getters from
    // returning removed nodes, since the branches below set at most two of them.
    okButton_ = doubleButton_ = nextDayButton_ = nullptr;

    const eng::Size size = content->getContentSize();
    eng::Node* footer = eng::Scale9Sprite::createWithSpriteFrameName("checkin/bottom_bg.png", eng::Rect(30, 30, 20, 20));
    // If the frame picture is missing, a plain node takes its place, so the gift and buttons still
    // have a parent and a size.
    if (!footer)
        footer = eng::Node::create();
    footer->setAnchorPoint({0.5f, 0.f});
    footer->setContentSize({size.width - 40.f, kFooterHeight});
    footer->setPosition(size.width / 2, 16.f);
    content->addChild(footer, 2);
    footer_ = footer;
    const float width = footer->getContentSize().width;

    const int index = checkIn.getTodayIndex();
    const bool isLast = index == CheckInManager::kDays - 1;
    const DailyGift gift = checkIn.getItemToday();
    const bool checkedToday = checkIn.isTodayChecked();

    // Today's gift, enlarged, on its own card at the left; its day's word beside it.
    const eng::Vec2 giftAt(130.f, 250.f);
    if (auto* card = eng::Scale9Sprite::createWithSpriteFrameName("checkin/items/bg_bottom.png",
                                                                  eng::Rect(30, 30, 20, 20))) {
        card->setContentSize({184.f, 184.f});
        card->setPosition(giftAt);
        footer->addChild(card, 0);
    }
    addShopSprite(footer, isLast ? "checkin/items/lastday.png" : getGiftPicture(gift, false),
                  giftAt + eng::Vec2(0.f, 8.f), isLast ? 1.25f : 1.5f, 1);
    if (!isLast) {
        const eng::Vec2 badgeAt = giftAt + eng::Vec2(0.f, -80.f);
        addShopSprite(footer, "checkin/bottom_count_bg.png", badgeAt, 1.f, 2);
        addShopLabel(footer, "x" + std::to_string(gift.count), 30.f, 0xFFFFFFFF, badgeAt, 3);
    }
    // Centred between x = 240, just right of the gift card that ends at 130 + 92 = 222, and the
    // footer's right edge.
    footerLabel_ = addShopLabel(footer, L_STR(checkedToday ? kNextDayText : kTodayText), 56.f, kTodayColour,
                                {(width + 240.f) / 2, 250.f});

    const float buttonY = 82.f;
    const eng::Color4B white(255, 255, 255, 255);
    // Captures the locals by reference, so it may be called only while buildFooter() runs; the
    // press callbacks given to the buttons capture the dialog instead.
    auto videoButton = [&](float buttonWidth, float x) {
        KPQButton* button = KPQButton::create("big/ic_ad.png");
        button->setBackground("btn/pink118.png", eng::Rect(30, 30, 4, 4));
        button->setTextAlign(KPQButton::kHorizontal);
        button->setText(L_STR(kClaimText), 40.f, white);
        button->enableBold();
        button->setTextMargin(14.f);
        button->setContentSize({buttonWidth, 118.f});
        button->setPosition(x, buttonY);
        footer->addChild(button, 2);
        return button;
    };
    if (!checkedToday) {
        // Centres the pair with its gap of 24 as one block. For a footer 680 wide, left is (680 -
        // 624) / 2 = 28, the double button is centred at 216 and OK at 540, which leaves 28 on the
        // right too.
        const float left = (width - 376.f - 224.f - 24.f) / 2;
        doubleButton_ = videoButton(376.f, left + 376.f / 2);
        doubleButton_->setIconOffset({-40.f, 0.f});
        doubleButton_->setCallBack([this](KPQButton*) { onDouble(); });
        // "X2" at the button's right end.
        addShopLabel(doubleButton_, "X", 40.f, 0xFFFFF27A, {376.f - 78.f, 64.f}, 3);
        addShopLabel(doubleButton_, "2", 64.f, 0xFFFFF27A, {376.f - 46.f, 68.f}, 3);
        okButton_ = KPQButton::create();
        okButton_->setBackground("btn/blue118.png", eng::Rect(30, 30, 4, 4));
        okButton_->setText(L_STR(kOkText), 44.f, white);
        okButton_->enableBold();
        okButton_->setContentSize({224.f, 118.f});
        okButton_->setPosition(left + 376.f + 24.f + 224.f / 2, buttonY);
        okButton_->setCallBack([this](KPQButton*) { onOk(); });
        footer->addChild(okButton_, 2);
    } else if (checkIn.allowCheckNextDay()) {
        nextDayButton_ = videoButton(458.f, width / 2);
        nextDayButton_->setCallBack([this](KPQButton*) { onNextDay(); });
    }
}

// Needs the index read before the claim, because the manager now gives the new one. Going from 3
// to 4 changes two cells; an index back at 0 means a new cycle, where every cell loses its claimed
// look. The time is taken last, so the press guard counts from when the new footer stands.
void CheckInDialog::refreshAfterClaim(int previousIndex) {
    const int current = CheckInManager::shared().getTodayIndex();
    if (current == 0) {
        for (int i = 0; i < CheckInManager::kDays; ++i)
            buildCell(i);
    } else {
        buildCell(previousIndex);
        buildCell(current);
    }
    buildFooter();
    lastClaimNanos_ = monotonicNow();
}

// Shared gate of the three footer buttons. lastClaimNanos_ starts at INT64_MIN / 2, far enough
// back that the first press passes and near enough to zero that the subtraction does not overflow.
bool CheckInDialog::acceptsPress() const {
    return !isDismissed() && monotonicNow() - lastClaimNanos_ >= kPressGuardNanos &&
           !AdManager::getInstance().isPlaying();
}

void CheckInDialog::onOk() {
    if (!acceptsPress())
        return;
    Sounds::playEffect(Sounds::kClick);
    // Must be read before checkIn(), which moves the index on; a refused claim leaves the dialog
    // untouched.
    const int previous = CheckInManager::shared().getTodayIndex();
    if (!CheckInManager::shared().checkIn(false))
        return;
    refreshAfterClaim(previous);
    nimbo::onEvent("Daily_gift_collect");
}

// Claims nothing itself: the doubled gift is booked in onRewardReceived(), so a video that brings
// no reward changes nothing.
void CheckInDialog::onDouble() {
    if (!acceptsPress())
        return;
    Sounds::playEffect(Sounds::kClick);
    nimbo::onEvent("Daily_gift_double_watch");
    AdManager::getInstance().show(kAdCheckinDouble);
}

void CheckInDialog::onNextDay() {
    if (!acceptsPress())
        return;
    Sounds::playEffect(Sounds::kClick);
    nimbo::onEvent("Daily_gift_next_day_watch");
    AdManager::getInstance().show(kAdCheckinNext);
}

// Receives the rewards of other ad units as well and ignores them. The day's state is tested again
// here rather than trusted from the press, since it may have changed while the video ran.
void CheckInDialog::onRewardReceived(int unit) {
    CheckInManager& checkIn = CheckInManager::shared();
    const int previous = checkIn.getTodayIndex();
    if (unit == kAdCheckinDouble) {
        // Doubling is for today's first claim only.
        if (checkIn.isTodayChecked() || !checkIn.checkIn(true))
            return;
        refreshAfterClaim(previous);
        nimbo::onEvent("Daily_gift_doubled");
    } else if (unit == kAdCheckinNext) {
        // The reverse of the doubling case: today must already be claimed, and the || stops
        // checkIn() from running when it is not.
        if (!checkIn.isTodayChecked() || !checkIn.checkIn(false))
            return;
        refreshAfterClaim(previous);
        nimbo::onEvent("Daily_gift_next_day_collect");
        dismiss();
    }
}

eng::Node* CheckInDialog::getCell(int index) const {
    return index >= 0 && index < CheckInManager::kDays ? cells_[size_t(index)] : nullptr;
}

// Unlike getCell(), which answers null for a bad index, at() throws outside 0 to 14; a negative
// index becomes a huge size_t and throws as well.
const std::string& CheckInDialog::getCellText(int index) const {
    return cellLabels_.at(size_t(index))->getString();
}

const std::string& CheckInDialog::getFooterText() const {
    return footerLabel_->getString();
}

void CheckInDialog::onEnter() {
    DialogBase::onEnter();
    AdManager::getInstance().addListener(this);
}

// Undoes onEnter() in reverse order, so AdManager keeps no pointer to a dialog that has left the
// screen.
void CheckInDialog::onExit() {
    AdManager::getInstance().removeListener(this);
    DialogBase::onExit();
}

} // namespace game
