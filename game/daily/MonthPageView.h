#pragma once

#include "engine/ui/PageView.h"

#include <functional>
#include <vector>

namespace game {

class DailyPack;
class LevelData;
class MonthView;

// The months side by side, oldest first (page 0) and the newest last. A page is built and asked for its
// month when it becomes the current one.
class MonthPageView : public eng::PageView {
public:
    using Callback = std::function<void()>;

    // `packs` newest first, as the archive lists them.
    static MonthPageView* create(const std::vector<DailyPack*>& packs);

    size_t getMonthCount() const { return months_.size(); }
    MonthView* getMonth(size_t index) const { return index < months_.size() ? months_[index] : nullptr; }
    // The month on the current page; none without pages.
    MonthView* getCurrentMonth() const { return getMonth(getCurrentPageIndex()); }
    // The selected level of the current page, or none.
    LevelData* getSelectedLevel() const;

    bool canScrollToNext() const;
    bool canScrollToPrev() const;
    void scrollToNext();
    void scrollToPrev();
    // Shows the page at once and activates it.
    void showPage(size_t index);

    void setSelectionChangedCallback(Callback callback) { onSelection_ = std::move(callback); }
    void setPageTurnedCallback(Callback callback) { onTurned_ = std::move(callback); }

    // Draws only the months that reach into the view (the others are hidden while they are out of it).
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld, uint32_t parentFlags) override;

protected:
    MonthPageView() = default;
    bool initWithPacks(const std::vector<DailyPack*>& packs);

private:
    void onTurned();

    std::vector<MonthView*> months_; // pages, oldest first
    size_t activePage_ = kNoPage; // the page last activated
    Callback onSelection_;
    Callback onTurned_;
};

} // namespace game
