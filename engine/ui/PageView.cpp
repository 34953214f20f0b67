/*
 * Gives each page a slot as large as the view and moves the scroll container from slot to slot.
 * Inserting, removing or resizing lays out at once and puts the current page back in view.
 * currentPage_ is the page shown or scrolled to, reportedPage_ the last one settled with the
 * callback; they differ while a scroll to another page runs, and its end reports the turn.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng {

PageView* PageView::create() {
    auto* view = new PageView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

PageView* PageView::create(Size size, Direction direction) {
    PageView* view = create();
    if (view) {
        view->setDirection(direction == Direction::kVertical ? Direction::kVertical : Direction::kHorizontal);
        view->setContentSize(size);
    }
    return view;
}

bool PageView::init() {
    if (!ScrollView::init())
        return false;
    setDirection(Direction::kHorizontal);
    setBounceEnabled(true);
    setInertiaScrollEnabled(false);
    return true;
}

void PageView::addPage(Node* page) {
    insertPage(page, pages_.size());
}

void PageView::insertPage(Node* page, size_t index) {
    if (!page)
        return;
    index = std::min(index, pages_.size());
    pages_.insert(pages_.begin() + std::ptrdiff_t(index), RefPtr<Node>(page));
    getInnerContainer()->addChild(page);
    // The first page becomes current without a callback. Later, a page put at or before the
    // current one shifts both indices: with page 1 showing, inserting at 0 makes it page 2 and
    // reports no turn.
    if (currentPage_ == kNoPage) {
        currentPage_ = reportedPage_ = 0;
    } else if (index <= currentPage_ && pages_.size() > 1) {
        // The page on screen stays on screen.
        ++currentPage_;
        ++reportedPage_;
    }
    layoutPages();
}

void PageView::removePage(Node* page) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page)
            return removePageAtIndex(i);
}

void PageView::removePageAtIndex(size_t index) {
    if (index >= pages_.size())
        return;
    RefPtr<Node> page = pages_[index];
    pages_.erase(pages_.begin() + std::ptrdiff_t(index));
    page->removeFromParent();
    // Removing an earlier page, or the current one when it is last, moves the index back: of three
    // pages with 2 current, removing 0 or 2 leaves 1. Otherwise the index stands, so the page
    // after a removed current one takes its place.
    if (pages_.empty()) {
        currentPage_ = reportedPage_ = kNoPage;
    } else if (index < currentPage_ || currentPage_ >= pages_.size()) {
        --currentPage_;
        reportedPage_ = currentPage_;
    }
    layoutPages();
}

void PageView::removeAllPages() {
    for (auto& page : pages_)
        page->removeFromParent();
    pages_.clear();
    currentPage_ = reportedPage_ = kNoPage;
    layoutPages();
}

void PageView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    layoutPages();
}

void PageView::layoutPages() {
    // A running scroll aims at a position computed for the old layout.
    stopAutoScroll();
    Size view = getContentSize();
    float count = float(std::max<size_t>(1, pages_.size()));
    Size inner = horizontal() ? Size(view.width * count, view.height) : Size(view.width, view.height * count);
    setInnerContainerSize(inner);
    inner = getInnerContainerSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Node* page = pages_[i].get();
        // Page 0 takes the top slot when vertical: three pages in a view 100 high get lower edges
        // 200, 100 and 0.
        Vec2 slot = horizontal() ? Vec2(view.width * float(i), 0.f)
                                 : Vec2(0.f, inner.height - view.height * float(i + 1));
        Size box(page->getContentSize().width * page->getScaleX(),
                 page->getContentSize().height * page->getScaleY());
        Vec2 anchor = page->isIgnoreAnchorPointForPosition() ? Vec2() : page->getAnchorPoint();
        page->setPosition(slot + Vec2((view.width - box.width) / 2 + anchor.x * box.width,
                                      (view.height - box.height) / 2 + anchor.y * box.height));
    }
    if (currentPage_ != kNoPage)
        jumpToInnerContainerPosition(containerPositionForPage(currentPage_));
}

// Lines a page's slot up with the view: for three vertical pages 100 high, page 0 needs y = 100 -
// 300 = -200 and page 2 needs 0.
Vec2 PageView::containerPositionForPage(size_t index) const {
    Size view = getContentSize();
    Size inner = getInnerContainerSize();
    if (horizontal())
        return clampContainerPosition({-view.width * float(index), 0.f});
    return clampContainerPosition({0.f, view.height * float(index + 1) - inner.height});
}

// The inverse of containerPositionForPage, with fractions: 1.5 is halfway between pages 1 and 2. A
// view without extent gives 0 instead of dividing by zero.
float PageView::pagePosition() const {
    Size view = getContentSize();
    Vec2 position = getInnerContainerPosition();
    if (horizontal())
        return view.width > 0.f ? -position.x / view.width : 0.f;
    Size inner = getInnerContainerSize();
    return view.height > 0.f ? (position.y + inner.height) / view.height - 1.f : 0.f;
}

void PageView::setCurrentPageIndex(size_t index) {
    if (pages_.empty())
        return;
    index = std::min(index, pages_.size() - 1);
    currentPage_ = index;
    jumpToInnerContainerPosition(containerPositionForPage(index));
    notifyIfTurned();
}

void PageView::scrollToPage(size_t index, float seconds) {
    if (pages_.empty())
        return;
    index = std::min(index, pages_.size() - 1);
    currentPage_ = index;
    Vec2 target = containerPositionForPage(index);
    // With no distance to cover there is no scroll end to wait for, so the turn is reported here.
    if (target == getInnerContainerPosition()) {
        stopAutoScroll();
        notifyIfTurned();
        return;
    }
    startAutoScroll(target, seconds, true);
}

void PageView::onDragReleased(Vec2 velocity) {
    if (pages_.empty()) {
        ScrollView::onDragReleased(velocity);
        return;
    }
    float position = pagePosition();
    // Moving the pages left (or up) shows the next page.
    float towardsNext = horizontal() ? -velocity.x : velocity.y;
    // A fast release goes to the next page boundary in its direction: at 1.4, forwards gives 2 and
    // backwards gives 1. A slow one settles on the nearest page.
    float target;
    if (towardsNext > kFlipSpeed)
        target = std::floor(position) + 1.f;
    else if (towardsNext < -kFlipSpeed)
        target = std::ceil(position) - 1.f;
    else
        target = std::round(position);
    // A fling turns one page at most from where the drag began.
    float from = float(currentPage_);
    target = std::clamp(target, from - 1.f, from + 1.f);
    // At page 0 the clamp above still allows -1, and converting a negative float like that to
    // size_t is undefined.
    target = std::clamp(target, 0.f, float(pages_.size() - 1));
    scrollToPage(size_t(target));
}

void PageView::onAutoScrollEnded() {
    notifyIfTurned();
}

void PageView::notifyIfTurned() {
    if (currentPage_ == reportedPage_)
        return;
    // Recorded before the callback, so a page change made inside it is compared with the new page
    // and this turn is not reported twice.
    reportedPage_ = currentPage_;
    if (pageCallback_) {
        // The callback may drop the last other reference to this view.
        RefPtr<PageView> keep = this;
        pageCallback_(this, PageEventType::kTurning);
    }
}

} // namespace eng
