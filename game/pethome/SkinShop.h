#pragma once

#include "engine/ui/Widget.h"

#include <functional>
#include <vector>

namespace eng {
class ScrollView;
}

namespace game {

class KPQButton;
class SkinShopItemView;

// The skin shop: a drawer over the lower half of the screen with two tabs, OUTFIT (the outfit groups, each
// titled) and HOUSE (the house items in rows of five). Pressing an unlocked item puts it on, swaps it or
// takes it off. A touch above the drawer closes it.
class SkinShop : public eng::Widget {
public:
    static constexpr float kColumn = 130.f;
    static constexpr float kGap = 18.f;
    static constexpr float kRow = 148.f;

    static SkinShop* create();
    void show();
    void dismiss();
    void setDismissCallback(std::function<void()> callback) { dismissed_ = std::move(callback); }
    void selectTab(int tab);
    int getSelectedTab() const { return tab_; }

    const std::vector<SkinShopItemView*>& getOutfitItems() const { return outfitItems_; }
    const std::vector<SkinShopItemView*>& getHouseItems() const { return houseItems_; }
    KPQButton* getTab(int tab) const { return tabs_[tab]; }

protected:
    SkinShop() = default;
    bool init() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

private:
    eng::ScrollView* createOutfitList(eng::Size size);
    eng::ScrollView* createHouseList(eng::Size size);
    void onItemPressed(SkinShopItemView* item, const char* event);
    void refreshTicks();

    KPQButton* tabs_[2] = {};
    eng::ScrollView* lists_[2] = {};
    std::vector<SkinShopItemView*> outfitItems_;
    std::vector<SkinShopItemView*> houseItems_;
    int tab_ = 0;
    bool closing_ = false;
    std::function<void()> dismissed_;
};

} // namespace game
