#pragma once

#include "game/ui/TabContent.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

#include <vector>

namespace game {

class TextButton;

// A home tab with pages: a row of page titles under the home's top buttons and, below it, one page at a
// time. A page is made by createContent(index) the first time it is selected, sized to the page area
// (the screen below the titles, above the home's tab bar). Pages that are TabPages hear when they are
// shown and hidden. The view is hidden until its home tab is selected; its state holds the page selected
// and what each page made so far keeps (a grid's scroll offset), given back to a page when it is made
// again.
class SubTabView : public eng::Node, public TabContent {
public:
    static constexpr float kTitlesTop = 110.f; // from the screen's top to the titles' top
    static constexpr float kTitlesHeight = 88.f;
    static constexpr float kTabBarHeight = 123.f;
    static constexpr uint32_t kBackdropColor = 0xFFD5E1F3;

    void active() override;
    void deactive() override;
    void saveState(nlohmann::json& state) override;
    void restoreState(const nlohmann::json& state) override;
    // Its backdrop fills the screen.
    bool coversScreen() const override { return true; }

    void selectPage(int index);
    int getCurrentPage() const { return current_; }
    int getPageCount() const { return int(titles_.size()); }
    // Null until the page was first selected.
    eng::Node* getPage(int index) const;
    TextButton* getTitle(int index) const;
    eng::Size getPageSize() const;
    bool isActive() const { return active_; }

protected:
    SubTabView() = default;
    bool initWithTitles(const std::vector<int>& titleKeys);
    // The page at `index`, of getPageSize(); null leaves it empty.
    virtual eng::Node* createContent(int index) = 0;
    // The room below the pages: the home's tab bar and the safe bottom.
    virtual float getBottomInset() const;

private:
    void showPage(int index, bool shown);

    std::vector<TextButton*> titles_;
    std::vector<eng::Node*> pages_;
    std::vector<nlohmann::json> pageStates_; // restored, for pages not made yet
    int current_ = 0;
    bool active_ = false;
};

} // namespace game
