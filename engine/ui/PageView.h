#pragma once

#include "engine/ui/ScrollView.h"

#include <functional>
#include <vector>

namespace eng {

// A scroll view of pages the size of the view, side by side (horizontal, page 0 at the left) or stacked
// (vertical, page 0 at the top). A drag moves the pages; when it ends the view turns to the page the
// fling points to (a release faster than kFlipSpeed turns one page in its direction), otherwise to the
// page showing most, and past the first or last page it bounces back. Pages also turn by call. The page
// event fires when a turn that changed the current page comes to rest (at once for setCurrentPageIndex).
// A page smaller than the view is centred in its slot.
class PageView : public ScrollView {
public:
    enum class PageEventType { kTurning };
    using PageCallback = std::function<void(PageView*, PageEventType)>;
    static constexpr size_t kNoPage = size_t(-1);
    static constexpr float kFlipSpeed = 300.f;
    static constexpr float kPageTurnDuration = 0.3f;

    static PageView* create();
    static PageView* create(Size size, Direction direction = Direction::kHorizontal);

    void addPage(Node* page);
    void insertPage(Node* page, size_t index);
    void removePage(Node* page);
    void removePageAtIndex(size_t index);
    void removeAllPages();
    const std::vector<RefPtr<Node>>& getPages() const { return pages_; }
    size_t getPageCount() const { return pages_.size(); }
    Node* getPage(size_t index) const { return index < pages_.size() ? pages_[index].get() : nullptr; }

    // The page turned to last (kNoPage without pages).
    size_t getCurrentPageIndex() const { return currentPage_; }
    // Shows the page at once.
    void setCurrentPageIndex(size_t index);
    // Turns to the page over `seconds` (clamped to the pages there are).
    void scrollToPage(size_t index, float seconds = kPageTurnDuration);
    void scrollToNextPage() { scrollToPage(currentPage_ == kNoPage ? 0 : currentPage_ + 1); }
    void scrollToPreviousPage() {
        scrollToPage(currentPage_ == kNoPage || currentPage_ == 0 ? 0 : currentPage_ - 1);
    }

    void addPageEventListener(PageCallback callback) { pageCallback_ = std::move(callback); }

    void setContentSize(Size size) override;

protected:
    PageView() = default;
    bool init() override;
    void onDragReleased(Vec2 velocity) override;
    void onAutoScrollEnded() override;

private:
    bool horizontal() const { return getDirection() != Direction::kVertical; }
    void layoutPages();
    Vec2 containerPositionForPage(size_t index) const;
    // The page position as a fraction: 1.5 means halfway between pages 1 and 2.
    float pagePosition() const;
    void notifyIfTurned();

    std::vector<RefPtr<Node>> pages_;
    size_t currentPage_ = kNoPage;
    size_t reportedPage_ = kNoPage;
    PageCallback pageCallback_;
};

} // namespace eng
