#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <vector>

namespace eng {
class Label;
class Sprite;
class Widget;
} // namespace eng

namespace game {

// The home scene's bar across the bottom of the screen: five items, left to right Home, Hot, the middle
// add item, Mine and Friends. The four labelled items are the tabs 0..3: pressing one clicks, selects it
// and reports the tab's event; the add item clicks and opens the player's own levels in the editor. A red
// badge with a count can sit on the Friends item.
class HomeTabBar : public eng::Node {
public:
    static constexpr int kTabCount = 4;
    static constexpr float kHeight = 123.f;
    static constexpr int kAddItemIndex = 2;

    static HomeTabBar* create();

    // Marks only tab `tab` selected; calls the callback when the tab changes. Out-of-range tabs are
    // ignored.
    void setCurrentTab(int tab);
    int getCurrentTab() const { return currentTab_; }
    void setCallBack(std::function<void(int tab)> callback) { callback_ = std::move(callback); }
    // What the middle item does instead of opening the editor on the player's own levels.
    void setAddCallBack(std::function<void()> callback) { addCallback_ = std::move(callback); }

    // Shows `count` in the badge when it is at least 1; removes the badge otherwise.
    void showRedPoint(int count);
    void clearRedPoint();
    // The badge's count text, empty while no badge shows.
    std::string getRedPointText() const;

    // The five item nodes, left to right (the add item is the middle one).
    const std::vector<eng::Widget*>& getItems() const { return items_; }
    float getHeight() const { return kHeight; }

    // The tab item's icon frame and label colour show the selected look.
    bool isTabSelected(int tab) const;

private:
    bool init() override;
    eng::Widget* makeTabItem(int tab, float centerX);
    eng::Widget* makeAddItem(float centerX);
    void press(int tab);
    void showSelected(int tab, bool selected);

    std::vector<eng::Widget*> items_;
    std::vector<eng::Sprite*> icons_;
    std::vector<eng::Label*> titles_;
    eng::Node* badge_ = nullptr;
    int currentTab_ = -1;
    std::function<void(int)> callback_;
    std::function<void()> addCallback_;
};

} // namespace game
