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
    if (activePage_ != index)
        onTurned();
}

void MonthPageView::onTurned() {
    const size_t page = getCurrentPageIndex();
    if (page == activePage_)
        return;
    activePage_ = page;
    if (MonthView* month = getCurrentMonth())
        month->active();
    if (onTurned_)
        onTurned_();
}

} // namespace game
