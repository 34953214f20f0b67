/*
 * Lays out months as horizontal pages and passes page turns and selection changes on to the owner.
 * initWithPacks adds each month to the pages and to months_ together, so one index fits both. Page
 * events and showPage lead to onTurned, which activates the month and then tells the owner, so a
 * page shown for the first time is built before the owner asks about it. activePage_ keeps
 * repeated events for one page from activating it again.
 */
#include "game/daily/MonthPageView.h"

#include "game/daily/MonthView.h"
#include "game/library/DailyPack.h"

namespace game {

MonthPageView* MonthPageView::create(const std::vector<DailyPack*>& packs) {
    auto* view = new MonthPageView();
    if (!view->initWithPacks(packs)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool MonthPageView::initWithPacks(const std::vector<DailyPack*>& packs) {
    if (!PageView::init())
        return false;
    setDirection(Direction::kHorizontal);
    setContentSize(MonthView::SIZE);
    setBounceEnabled(true);
    setScrollBarEnabled(false);
    for (auto it = packs.rbegin(); it != packs.rend(); ++it) {
        MonthView* month = MonthView::create(*it);
        if (!month)
            continue;
        month->setSelectionChangedCallback([this](MonthView* changed) {
            // A month off the current page also reports when its list changes and it rebuilds;
            // that must not reach the owner as a new selection.
            if (changed == getCurrentMonth() && onSelection_)
                onSelection_();
        });
        addPage(month);
        months_.push_back(month);
    }
    addPageEventListener([this](eng::PageView*, PageEventType) { onTurned(); });
    return true;
}

LevelData* MonthPageView::getSelectedLevel() const {
    MonthView* month = getCurrentMonth();
    return month ? month->getSelectedLevel() : nullptr;
}

bool MonthPageView::canScrollToNext() const {
    const size_t page = getCurrentPageIndex();
    return page != kNoPage && page + 1 < months_.size();
}

bool MonthPageView::canScrollToPrev() const {
    const size_t page = getCurrentPageIndex();
    return page != kNoPage && page > 0;
}

void MonthPageView::scrollToNext() {
    if (canScrollToNext())
        scrollToNextPage();
}

void MonthPageView::scrollToPrev() {
    if (canScrollToPrev())
        scrollToPreviousPage();
}

void MonthPageView::showPage(size_t index) {
    if (index >= months_.size())
        return;
    setCurrentPageIndex(index); // reports a turn when the page changed
    // A page that was already current raises no turn, so its first activation happens here; after
    // a reported turn activePage_ equals index and this is skipped.
    if (activePage_ != index)
        onTurned();
}

void MonthPageView::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                          uint32_t parentFlags) {
    if (isVisible()) {
        // The months' page positions in this view's space: a month wholly outside the view draws nothing.
        const eng::AffineTransform toView = getWorldToNodeTransform();
        const float width = getContentSize().width;
        for (MonthView* month : months_) {
            const eng::Rect box = (toView * month->getNodeToWorldTransform())
                                      .applyToRect({0.f, 0.f, MonthView::kWidth, MonthView::kHeight});
            // With a view 750 wide, a page spanning -750 to 0 is hidden and one spanning -749 to 1
            // is drawn. This is settled before the base visit, so it holds for the same frame.
            month->setVisible(box.maxX() > 0.f && box.minX() < width);
        }
    }
    PageView::visit(renderer, parentToWorld, parentFlags);
}

void MonthPageView::onTurned() {
    const size_t page = getCurrentPageIndex();
    if (page == activePage_)
        return;
    // Set before the calls below, so a nested turn to this same page returns early.
    activePage_ = page;
    if (MonthView* month = getCurrentMonth())
        month->active();
    if (onTurned_)
        onTurned_();
}

} // namespace game
