/*
 * Lays out equal cards in rows beneath an optional header, inside a scrolling container whose y
 * axis runs up. Changes of header, margins or cards all end in `layout`, which resizes the
 * container, places everything from the top down and then puts the scroll position back. Scroll
 * offsets count down from the content's top, while the container's position is that of its bottom
 * edge, so the methods convert between the two. `wantedOffset_` carries an offset not yet
 * reachable from one layout to the next, until it is reached or a touch drops it.
 */
#include "game/ui/GalleryView.h"

#include <algorithm>
#include <cmath>

namespace game {

GalleryView* GalleryView::create(eng::Size size, eng::Size itemSize, int columns, float spacing) {
    auto* view = new GalleryView();
    if (!view->initGrid(size, itemSize, columns, spacing)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Fewer than one column is refused because `contentHeightFor` and `layout` divide by `columns_`.
bool GalleryView::initGrid(eng::Size size, eng::Size itemSize, int columns, float spacing) {
    if (!ScrollView::init() || columns < 1)
        return false;
    setDirection(Direction::kVertical);
    setBounceEnabled(true);
    setContentSize(size);
    itemSize_ = itemSize;
    columns_ = columns;
    spacing_ = spacing;
    setInnerContainerSize(size);
    return true;
}

void GalleryView::setHeader(eng::Node* header) {
    if (header != header_) {
        if (header_)
            header_->removeFromParent();
        header_ = header;
        if (header_)
            getInnerContainer()->addChild(header_, 1);
    }
    layout();
}

void GalleryView::setMargins(float top, float bottom) {
    topMargin_ = top;
    bottomMargin_ = bottom;
    layout();
}

float GalleryView::contentHeightFor(int count) const {
    // Rounds up, so a part-filled last row counts: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns_ - 1) / columns_;
    float height = topMargin_ + float(rows) * (itemSize_.height + spacing_) + bottomMargin_;
    if (header_)
        height += header_->getContentSize().height * header_->getScale() + spacing_;
    return std::max(height, getContentSize().height);
}

void GalleryView::reload(int count, const std::function<eng::Node*(int)>& make) {
    for (eng::Node* item : items_)
        item->removeFromParent();
    items_.clear();
    // A null from `make` is skipped, so later cards close the gap and `getItem`'s index can be
    // lower than the one `make` was given.
    for (int i = 0; i < count; ++i)
        if (eng::Node* item = make(i)) {
            items_.push_back(item);
            getInnerContainer()->addChild(item);
        }
    layout();
}

void GalleryView::layout() {
    // Keep the distance of the content's top from the view's top.
    const float oldHeight = getInnerContainerSize().height;
    // The content's top edge in view coordinates. With a view 400 high and content of 1000 at y
    // -600 it is 400; if the content grows to 1200, y becomes 400 - 1200 = -800 and the same cards
    // stay in sight.
    const float fromTop = oldHeight + getInnerContainerPosition().y;
    const float height = contentHeightFor(int(items_.size()));
    const float width = getContentSize().width;
    setInnerContainerSize({width, height});
    float top = height - topMargin_;
    if (header_) {
        const float headerHeight = header_->getContentSize().height * header_->getScale();
        header_->setAnchorPoint({0.5f, 0.5f});
        header_->setPosition(width / 2, top - headerHeight / 2);
        top -= headerHeight + spacing_;
    }
    const float rowWidth = float(columns_) * itemSize_.width + float(columns_ - 1) * spacing_;
    const float left = (width - rowWidth) / 2;
    for (size_t i = 0; i < items_.size(); ++i) {
        const int row = int(i) / columns_, column = int(i) % columns_;
        items_[i]->setAnchorPoint({0.5f, 0.5f});
        items_[i]->setPosition(left + float(column) * (itemSize_.width + spacing_) + itemSize_.width / 2,
                               top - float(row) * (itemSize_.height + spacing_) - itemSize_.height / 2);
    }
    // Clamped because shorter content may no longer reach the old position.
    setInnerContainerPosition(clampContainerPosition({0.f, fromTop - height}));
    if (wantedOffset_ >= 0.f)
        setScrollOffset(wantedOffset_);
}

// The player's own scrolling ends a restored offset still waiting for cards.
bool GalleryView::onTouchBegan(eng::Touch* touch) {
    wantedOffset_ = -1.f;
    return ScrollView::onTouchBegan(touch);
}

void GalleryView::interceptTouchEvent(TouchEventType type, eng::Widget* sender, eng::Touch* touch) {
    if (type == TouchEventType::kBegan)
        wantedOffset_ = -1.f;
    ScrollView::interceptTouchEvent(type, sender, touch);
}

float GalleryView::getScrollOffset() const {
    return getInnerContainerSize().height + getInnerContainerPosition().y - getContentSize().height;
}

void GalleryView::setScrollOffset(float offset) {
    offset = std::max(offset, 0.f);
    const float height = getInnerContainerSize().height;
    const eng::Vec2 wanted{0.f, getContentSize().height + offset - height};
    const eng::Vec2 reached = clampContainerPosition(wanted);
    jumpToInnerContainerPosition(reached);
    // Stopping short of the wanted position means the content is still too short, so the offset is
    // kept for the next `layout`. The half point absorbs float rounding.
    wantedOffset_ = reached.y < wanted.y - 0.5f ? offset : -1.f;
}

eng::Node* GalleryView::getItem(int index) const {
    return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
}

std::vector<eng::Node*> GalleryView::getVisibleItems() const {
    std::vector<eng::Node*> visible;
    // The view's lower and upper edges in the container's space, where the cards' positions lie. A
    // card that merely touches an edge is not counted.
    const float bottom = -getInnerContainerPosition().y;
    const float top = bottom + getContentSize().height;
    for (eng::Node* item : items_) {
        const float y = item->getPosition().y;
        if (y + itemSize_.height / 2 > bottom && y - itemSize_.height / 2 < top)
            visible.push_back(item);
    }
    return visible;
}

} // namespace game
