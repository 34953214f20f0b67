/*
 * Lays out the home scene's bottom bar in five equal slots and keeps the look of its tabs in step
 * with the selected index. init builds the items; icons_ and titles_ are indexed by tab, while
 * items_ follows the places on the bar. A tap on a tab goes through press to setCurrentTab, which
 * repaints the tabs and then calls the callback if the tab is new. The red badge is a child of the
 * bar itself and is replaced whenever a count is shown.
 */
#include "game/shell/HomeTabBar.h"

#include "game/ui/TipsArrow.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/editor/EditorEntry.h"
#include "game/bridge/Nimbo.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr float kIconY = 74.f;
constexpr float kTitleY = 24.f;
constexpr float kTitleSize = 22.f;
constexpr uint32_t kTitleColor = 0xFF8B9FBE;
constexpr uint32_t kSelectedTitleColor = 0xFF30AAFF;
// The add item is raised above the bar.
constexpr float kAddItemY = 78.f;
constexpr float kBadgeTextSize = 32.f;
constexpr float kBadgeTextWidth = 36.f;
constexpr float kBadgeOffsetX = 34.f;
constexpr float kBadgeOffsetY = 104.f;
constexpr int kBadgeZOrder = 10;

// The four tabs in the order of their indices; their items sit at positions 0, 1, 3 and 4.
const struct {
    const char* icon;
    int titleKey;
    const char* event;
} kTabs[HomeTabBar::kTabCount] = {{"tab/ic_home", 72, "Gallery_click"},
                                  {"tab/ic_hot", 73, "Hot_click"},
                                  {"tab/ic_mine", 74, "Mine_click"},
                                  {"tab/ic_friend", 75, "Friends_click"}};

// Tab 1 gives "tab/ic_hot_nor.png", or "tab/ic_hot_sel.png" when selected.
std::string iconFrame(int tab, bool selected) {
    return std::string(kTabs[tab].icon) + (selected ? "_sel.png" : "_nor.png");
}

// Skips the add item's place: tabs 0 and 1 keep their number, tabs 2 and 3 move to 3 and 4.
int itemPosition(int tab) {
    return tab < HomeTabBar::kAddItemIndex ? tab : tab + 1;
}

} // namespace

HomeTabBar* HomeTabBar::create() {
    auto* bar = new HomeTabBar();
    if (!bar->init()) {
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool HomeTabBar::init() {
    if (!Node::init())
        return false;
    setName(TipsArrow::kTabBarName);
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    setContentSize({width, kHeight});

    // The bar, opaque, and the soft shadow above it: two columns of pixels stretched across the screen.
    float y = 0.f;
    for (const char* frame : {"tab/bar.png", "tab/shadow.png"}) {
        if (auto* part = eng::Sprite::createWithSpriteFrameName(frame)) {
            part->setAnchorPoint({0.f, 0.f});
            part->setPosition(0.f, y);
            part->setScaleX(width / part->getContentSize().width);
            addChild(part, -1);
            // The next part starts where this one ends, so the shadow rests on the bar's top edge.
            y += part->getContentSize().height;
        }
    }

    const float slot = width / 5.f;
    // Filled by position, not by tab, so it needs its full size before the loop. On a screen 750
    // wide a slot is 150, and tab 2, at position 3, is centred at 525.
    items_.assign(5, nullptr);
    for (int tab = 0; tab < kTabCount; ++tab)
        items_[size_t(itemPosition(tab))] = makeTabItem(tab, slot * (float(itemPosition(tab)) + 0.5f));
    items_[kAddItemIndex] = makeAddItem(slot * (kAddItemIndex + 0.5f));
    return true;
}

eng::Widget* HomeTabBar::makeTabItem(int tab, float centerX) {
    const float slot = getContentSize().width / 5.f;
    auto* item = eng::Widget::create();
    item->setContentSize({slot, kHeight});
    item->setAnchorPoint({0.5f, 0.f});
    item->setPosition(centerX, 0.f);
    item->setTouchEnabled(true);
    item->addClickEventListener([this, tab](eng::Widget*) { press(tab); });

    auto* icon = eng::Sprite::createWithSpriteFrameName(iconFrame(tab, false));
    if (!icon)
        icon = eng::Sprite::create();
    icon->setPosition(slot / 2, kIconY);
    item->addChild(icon);
    // Tabs have to be made in the order 0 to 3, because showSelected finds icon and title by their
    // place in these vectors. The empty sprite used for a missing frame keeps the places in step.
    icons_.push_back(icon);

    auto* title = eng::Label::createWithSystemFont(L_STR(kTabs[tab].titleKey), "bold", kTitleSize);
    title->setTextColor(eng::Color4B::fromArgb(kTitleColor));
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(slot / 2, kTitleY);
    item->addChild(title);
    titles_.push_back(title);

    addChild(item);
    return item;
}

eng::Widget* HomeTabBar::makeAddItem(float centerX) {
    auto* item = eng::Widget::create();
    auto* icon = eng::Sprite::createWithSpriteFrameName("tab/ic_add.png");
    if (!icon)
        icon = eng::Sprite::create();
    item->setContentSize(icon->getContentSize());
    icon->setAnchorPoint({0.f, 0.f});
    item->addChild(icon);
    item->setAnchorPoint({0.5f, 0.5f});
    item->setPosition(centerX, kAddItemY);
    item->setTouchEnabled(true);
    // The callback is looked up at the tap, so setAddCallBack may be called after the bar is
    // built.
    item->addClickEventListener([this](eng::Widget*) {
        Sounds::playEffect(Sounds::kClick);
        if (addCallback_)
            addCallback_();
        else
            openEditor();
    });
    addChild(item, 1);
    return item;
}

void HomeTabBar::press(int tab) {
    Sounds::playEffect(Sounds::kClick);
    setCurrentTab(tab);
    nimbo::onEvent(kTabs[tab].event);
}

void HomeTabBar::setCurrentTab(int tab) {
    if (tab < 0 || tab >= kTabCount)
        return;
    // The look is repainted even for the current tab; only the callback depends on a change.
    for (int i = 0; i < kTabCount; ++i)
        showSelected(i, i == tab);
    if (tab == currentTab_)
        return;
    // Stored before the callback runs, so a callback that asks for the current tab gets the new
    // one, and setting the same tab again from there does not loop. The start value -1 makes the
    // first selection count as a change, even for tab 0.
    currentTab_ = tab;
    if (callback_)
        callback_(tab);
}

void HomeTabBar::showSelected(int tab, bool selected) {
    icons_[size_t(tab)]->setSpriteFrame(iconFrame(tab, selected));
    titles_[size_t(tab)]->setTextColor(eng::Color4B::fromArgb(selected ? kSelectedTitleColor : kTitleColor));
}

bool HomeTabBar::isTabSelected(int tab) const {
    if (tab < 0 || tab >= kTabCount)
        return false;
    // Answers from the title's colour rather than currentTab_, so it tells what is drawn.
    return titles_[size_t(tab)]->getTextColor() == eng::Color4B::fromArgb(kSelectedTitleColor);
}

void HomeTabBar::showRedPoint(int count) {
    if (count < 1) {
        clearRedPoint();
        return;
    }
    // The old badge goes first, so repeated calls replace it instead of stacking badges.
    clearRedPoint();
    eng::Widget* friends = items_.back();
    badge_ = eng::Sprite::createWithSpriteFrameName("folder/num_bg.png");
    if (!badge_)
        badge_ = eng::Node::create();
    badge_->setAnchorPoint({0.5f, 0.5f});
    badge_->setPosition(friends->getPositionX() + kBadgeOffsetX, kBadgeOffsetY);
    auto* text = eng::Label::createWithSystemFont(std::to_string(count), "bold", kBadgeTextSize);
    text->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
    text->setAnchorPoint({0.5f, 0.5f});
    const eng::Size badgeSize = badge_->getContentSize();
    text->setPosition(badgeSize.width / 2, badgeSize.height / 2);
    const float textWidth = text->getContentSize().width;
    // Shrinks only: a text 48 wide is scaled by 0.75 to fit 36, a narrower one keeps its size.
    if (textWidth > kBadgeTextWidth)
        text->setScale(kBadgeTextWidth / textWidth);
    // getRedPointText finds the label by this name.
    text->setName("count");
    badge_->addChild(text);
    addChild(badge_, kBadgeZOrder);
}

void HomeTabBar::clearRedPoint() {
    if (!badge_)
        return;
    badge_->removeFromParent();
    badge_ = nullptr;
}

std::string HomeTabBar::getRedPointText() const {
    if (!badge_)
        return "";
    auto* text = badge_->getChildByName<eng::Label>("count");
    return text ? text->getString() : "";
}

} // namespace game
