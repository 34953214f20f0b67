/*
 * Builds the drawer with its two tabs and scrolling item lists, and passes presses on an item to
 * the pet's data. A press runs from the item view through onItemPressed to PetData, after which
 * the ticks are read back from there, so the views keep no copy of what is worn or placed. Both
 * lists are made once in init and selectTab only switches which one is shown and enabled. dismiss
 * starts the way out, and closing_ keeps it from starting twice.
 */
#include "game/pethome/SkinShop.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"
#include "game/pethome/SkinShopItemView.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include <cmath>

namespace game {

namespace {

constexpr float kMoveSeconds = 0.1f;
constexpr uint32_t kTabColor = 0xFF91847C;
constexpr uint32_t kTabSelectedColor = 0xFFBC9886;
constexpr uint32_t kGroupTitleColor = 0xFFBC9886;

// Centres five columns of 130 with four gaps of 18, which make the 72. A width of 750 leaves (750
// - 722) / 2 = 14 on each side.
float gridLeft(float width) {
    return (width - 5 * SkinShop::kColumn - 72.f) / 2;
}

// Gives the middle of a cell, because the item views are anchored at their centre: with left at
// 14, column 1 is at 14 + 195 + 18 = 227.
float columnX(float left, int column) {
    return left + (float(column) + 0.5f) * SkinShop::kColumn + SkinShop::kGap * float(column);
}

// Counts down from the top, as y grows upwards. Rows lie 130 + 18 = 148 apart, which must stay
// equal to kRow, by which the list heights are reckoned.
float rowY(float top, int row) {
    return top - (float(row) + 0.5f) * SkinShop::kColumn - SkinShop::kGap * float(row);
}

} // namespace

SkinShop* SkinShop::create() {
    auto* shop = new SkinShop();
    if (!shop->init()) {
        shop->release();
        return nullptr;
    }
    shop->autorelease();
    return shop;
}

bool SkinShop::init() {
    if (!Widget::init())
        return false;
    const eng::Size screen = getScreenSize();
    const eng::Size size(screen.width, screen.height / 2 - 172.f);
    setContentSize(size);
    setAnchorPoint({0.f, 0.f});
    setTouchEnabled(true);
    // The drawer keeps its touches to itself, so that they do not also act on the scene behind it.
    setSwallowTouches(true);
    setPropagateTouchEvents(false);

    auto* bg = eng::Scale9Sprite::createWithSpriteFrameName("store/drawer_bg.png", eng::Rect(50, 50, 70, 10));
    if (!bg)
        return false;
    bg->setContentSize({size.width, size.height - 84.f});
    bg->setPosition(size.width / 2, (size.height - 84.f) / 2);
    addChild(bg);

    const int texts[2] = {223, 224};
    for (int i = 0; i < 2; ++i) {
        KPQButton* tab = KPQButton::create();
        tab->setBackground("store/tab_nor.png", eng::Rect(32, 32, 32, 32));
        tab->setClickBackground("store/tab_sel.png");
        // Both tabs use the same image; the right one is mirrored.
        tab->setBackgroundFlippedX(i == 1);
        tab->setText(L_STR(texts[i]), 36.f, eng::Color4B::fromArgb(kTabColor));
        tab->setClickTextColor(eng::Color4B::fromArgb(kTabSelectedColor));
        tab->enableBold();
        tab->setContentSize({246.f, 114.f});
        tab->setPosition(i == 0 ? 123.f : size.width - 123.f, size.height - 58.f);
        tab->setCallBack([this, i](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            selectTab(i);
        });
        addChild(tab, 2);
        tabs_[i] = tab;
    }
    const eng::Size listSize(size.width, size.height - 94.f);
    lists_[0] = createOutfitList(listSize);
    lists_[1] = createHouseList(listSize);
    for (eng::ScrollView* list : lists_)
        addChild(list, 1);
    // tab_ starts at 0, and selectTab returns at once for the tab already chosen. Without -1 here
    // the first call would leave both lists visible and no tab marked.
    tab_ = -1;
    selectTab(0);
    return true;
}

// Lays out the groups from the top down after a first pass over their sizes, because the inner
// height must be known before anything can be placed from its top. Both passes must use the same
// height formula.
eng::ScrollView* SkinShop::createOutfitList(eng::Size size) {
    auto* list = eng::ScrollView::create(size);
    list->setBounceEnabled(true);
    const float left = gridLeft(size.width);
    const auto& groups = SkinManager::getInstance().getDecorGroups();
    // The first title keeps clear of the tabs, which reach down over the list's top.
    constexpr float kTopPadding = 24.f;
    // The tabs reach down to 115 below the drawer's top edge and the list starts at 94, an overlap
    // of 21 that the padding of 24 clears.
    float inner = getSafeBottom() + kTopPadding;
    for (const DecorGroup& group : groups)
        inner += kRow * std::ceil(float(group.items.size()) / 5.f) + 38.f;
    // Never lower than the list itself, so that a few items still start at the top and do not sink
    // to the bottom.
    inner = std::max(inner, size.height);
    list->setInnerContainerSize({size.width, inner});
    float top = inner - kTopPadding;
    for (const DecorGroup& group : groups) {
        // Seven items need two rows: 2 * 148 + 38 = 334. The division is done in floats, since an
        // integer one would drop the started row before ceil sees it.
        const float height = kRow * std::ceil(float(group.items.size()) / 5.f) + 38.f;
        auto* title = eng::Label::createWithTTF(SkinManager::getDecorTypeDisplayName(group.type),
                                                defaultFontName(), 24.f);
        title->setTextColor(eng::Color4B::fromArgb(kGroupTitleColor));
        title->setAnchorPoint({0.f, 1.f});
        title->setPosition(left + 4.f, top);
        list->getInnerContainer()->addChild(title);
        for (size_t k = 0; k < group.items.size(); ++k) {
            SkinShopItemView* item = SkinShopItemView::create(group.items[k]);
            // The place comes from k and not from a count of views made, so an item without a view
            // leaves its cell empty and the rest stay put.
            if (!item)
                continue;
            // Cells start 28 below the group's top to make room for the title. The 38 in the
            // height then leaves 28 points between the last row and the next title.
            item->setPosition(columnX(left, int(k % 5)), rowY(top - 28.f, int(k / 5)));
            item->setPressCallback(
                [this](SkinShopItemView* view) { onItemPressed(view, "Pet_home_outfit_changed"); });
            list->getInnerContainer()->addChild(item);
            outfitItems_.push_back(item);
        }
        top -= height;
    }
    list->jumpToTop();
    return list;
}

eng::ScrollView* SkinShop::createHouseList(eng::Size size) {
    auto* list = eng::ScrollView::create(size);
    list->setBounceEnabled(true);
    const auto& items = SkinManager::getInstance().getHouseItems();
    // At least the height of the list; beyond that, whole rows plus the safe area, so that the
    // last row can be scrolled clear of it.
    const float inner = std::max(size.height, getSafeBottom() + kRow * std::ceil(float(items.size()) / 5.f));
    list->setInnerContainerSize({size.width, inner});
    const float left = gridLeft(size.width);
    for (size_t k = 0; k < items.size(); ++k) {
        SkinShopItemView* item = SkinShopItemView::create(items[k]);
        if (!item)
            continue;
        // Each row counts 148, but the last one needs no gap below it. Those spare 18 points go to
        // the top, and in a list long enough to scroll the last row ends exactly at the safe area.
        item->setPosition(columnX(left, int(k % 5)), rowY(inner - 18.f, int(k / 5)));
        item->setPressCallback(
            [this](SkinShopItemView* view) { onItemPressed(view, "Pet_home_house_changed"); });
        list->getInnerContainer()->addChild(item);
        houseItems_.push_back(item);
    }
    list->jumpToTop();
    return list;
}

void SkinShop::selectTab(int tab) {
    if (tab == tab_)
        return;
    tab_ = tab;
    for (int i = 0; i < 2; ++i) {
        tabs_[i]->setSelected(i == tab);
        lists_[i]->setVisible(i == tab);
        // The hidden list is also disabled, so that it takes no touches meant for the one in view.
        lists_[i]->setEnabled(i == tab);
    }
    // Reported only on a real change to the house tab; the first selection in init sends nothing.
    if (tab == 1)
        nimbo::onEvent("Pet_home_house");
}

// A locked item still clicks but changes nothing and reports nothing.
void SkinShop::onItemPressed(SkinShopItemView* item, const char* event) {
    Sounds::playEffect(Sounds::kClick);
    if (item->isLockedLook())
        return;
    PetData::load()->changeSkinItem(item->getItemId());
    // Putting one item on can take another off, so every tick is read again and not just that of
    // the pressed item.
    refreshTicks();
    nimbo::onEvent(event);
}

void SkinShop::refreshTicks() {
    for (SkinShopItemView* item : outfitItems_)
        item->refreshTick();
    for (SkinShopItemView* item : houseItems_)
        item->refreshTick();
}

// Starts one full height below the screen and rises by the same amount, which brings the drawer to
// y = 0.
void SkinShop::show() {
    const float height = getContentSize().height;
    setPosition(0.f, -height);
    runAction(eng::MoveBy::create(kMoveSeconds, {0.f, height}));
}

void SkinShop::dismiss() {
    if (closing_)
        return;
    closing_ = true;
    // Stops a rise that is still running, which would otherwise pull against the way down. The
    // target of MoveTo is absolute, so it is right from any height.
    stopAllActions();
    runAction(eng::Sequence::create(eng::MoveTo::create(kMoveSeconds, {0.f, -getContentSize().height}),
                                    eng::RemoveSelf::create()));
    if (dismissed_) {
        // The callback runs as the drawer starts to sink, not once it is gone. It is moved into a
        // local first, so it stays alive while it runs even if it sets a new one.
        auto callback = std::move(dismissed_);
        callback();
    }
}

bool SkinShop::onTouchBegan(eng::Touch*) {
    // The position is not tested here, so that a touch above the drawer is taken too and can close
    // it when it ends.
    return isVisible() && !closing_;
}

void SkinShop::onTouchEnded(eng::Touch* touch) {
    const eng::Vec2 local = convertToNodeSpace(touch->getLocation());
    // Only the end of the touch counts: a finger that goes down on the drawer and lifts above it
    // closes the shop as well.
    if (local.y > getContentSize().height)
        dismiss();
}

} // namespace game
