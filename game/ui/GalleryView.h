#pragma once

#include "engine/base/Geometry.h"
#include "engine/ui/ScrollView.h"

#include <functional>
#include <vector>

namespace game {

// A vertical scrolling grid of equal cards under an optional header, for the level and people lists.
// The content is as tall as the top margin, the rows of cards (each card's height plus the spacing), the
// header (with the spacing) and the bottom margin need, and at least as tall as the view. Cards fill the
// rows left to right from the top, centred as a block.
class GalleryView : public eng::ScrollView {
public:
    static GalleryView* create(eng::Size size, eng::Size itemSize, int columns, float spacing);

    // The header goes centred at the top of the content (replacing an earlier one; null removes it). The
    // same header again lays the grid out anew, after its size changed.
    void setHeader(eng::Node* header);
    eng::Node* getHeader() const { return header_; }
    void setMargins(float top, float bottom);

    // Replaces the cards with `count` new ones from `make`; the scroll position is kept where it can be.
    void reload(int count, const std::function<eng::Node*(int index)>& make);
    int getItemCount() const { return int(items_.size()); }
    eng::Node* getItem(int index) const;
    // The cards at least partly inside the view.
    std::vector<eng::Node*> getVisibleItems() const;

    // How far the content is scrolled down from its top (0 at the top).
    float getScrollOffset() const;
    // Scrolls to `offset` from the top, as far as the content allows. An offset the content is too short
    // for is kept and reached as cards arrive (a list restored before its cards are back), until the
    // content is tall enough for it or the player scrolls.
    void setScrollOffset(float offset);

    // The content height for `count` cards: the formula above.
    float contentHeightFor(int count) const;
    int getColumns() const { return columns_; }
    eng::Size getItemSize() const { return itemSize_; }

    void interceptTouchEvent(TouchEventType type, eng::Widget* sender, eng::Touch* touch) override;

protected:
    GalleryView() = default;
    bool initGrid(eng::Size size, eng::Size itemSize, int columns, float spacing);
    bool onTouchBegan(eng::Touch* touch) override;

private:
    void layout();

    eng::Size itemSize_;
    int columns_ = 2;
    float spacing_ = 0.f;
    float topMargin_ = 20.f;
    float bottomMargin_ = 20.f;
    eng::Node* header_ = nullptr;
    std::vector<eng::Node*> items_;
    float wantedOffset_ = -1.f; // < 0: none
};

} // namespace game
