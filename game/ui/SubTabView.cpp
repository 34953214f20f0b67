/*
 * Shows a row of titles and, below it, one page at a time, built when first needed. titles_,
 * pages_ and pageStates_ run in parallel by index; a null page is one not built yet, and its saved
 * state waits in pageStates_. selectPage, active and deactive go through showPage, which builds,
 * shows or hides a page and tells it so if it is a TabPage. While the view is inactive a selection
 * changes just the titles and current_, and active() then brings up the page.
 */
#include "game/ui/SubTabView.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/ui/Screen.h"
#include "game/ui/TabPage.h"
#include "game/ui/TextButton.h"

#include "engine/nodes/LayerColor.h"

#include <algorithm>

namespace game {

namespace {

const eng::Rect kTitleInsets{22, 22, 4, 4};
constexpr float kTitleWidth = 210.f;
constexpr float kTitleFontSize = 30.f;

} // namespace

bool SubTabView::initWithTitles(const std::vector<int>& titleKeys) {
    // An empty list is refused, since the code below divides by its size and uses titles_[0].
    if (!Node::init() || titleKeys.empty())
        return false;
    const eng::Size screen = getScreenSize();
    setContentSize(screen);
    // Its own backdrop: the pet's world behind the home's tabs does not show through a list.
    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kBackdropColor), screen.width, screen.height),
             -1);
    // The titles sit below the home's top buttons, so they may use the screen's width.
    const float width = std::min(kTitleWidth, (screen.width - 80.f) / float(titleKeys.size()) - 12.f);
    const float y = screen.height - kTitlesTop - kTitlesHeight / 2;
    for (size_t i = 0; i < titleKeys.size(); ++i) {
        TextButton* title = TextButton::create(L_STR(titleKeys[i]), {width, 64.f}, kTitleFontSize);
        title->setBackground("subtab/bg_nor.png", "subtab/bg_sel.png", kTitleInsets);
        title->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBE), eng::Color4B::fromArgb(0xFFFFFFFF));
        title->setAnchorPoint({0.5f, 0.5f});
        // Centres the row: with three titles 210 wide the factors are -1, 0 and 1, so the centres
        // lie 222 apart around the middle.
        title->setPosition(screen.width / 2 + (float(i) - float(titleKeys.size() - 1) / 2) * (width + 12), y);
        const int index = int(i);
        title->setCallBack([this, index](TextButton*) {
            Sounds::playEffect(Sounds::kClick);
            selectPage(index);
        });
        addChild(title, 10);
        titles_.push_back(title);
        // An empty slot for each title keeps the three vectors the same length, which the indexing
        // elsewhere relies on.
        pages_.push_back(nullptr);
        pageStates_.emplace_back();
    }
    titles_[0]->setSelected(true);
    titles_[0]->setFocused(true);
    setVisible(false);
    return true;
}

float SubTabView::getBottomInset() const {
    return kTabBarHeight + getSafeBottom();
}

eng::Size SubTabView::getPageSize() const {
    const eng::Size screen = getScreenSize();
    return {screen.width, screen.height - kTitlesTop - kTitlesHeight - getBottomInset()};
}

// Null means either an index out of range or a page not built yet.
eng::Node* SubTabView::getPage(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

TextButton* SubTabView::getTitle(int index) const {
    return index >= 0 && index < int(titles_.size()) ? titles_[size_t(index)] : nullptr;
}

// Does not check the index; callers pass current_ or one they have checked. Hiding a page that was
// not built creates nothing.
void SubTabView::showPage(int index, bool shown) {
    if (shown && !pages_[size_t(index)]) {
        eng::Node* page = createContent(index);
        // When no content is made, the slot stays null and the saved state is kept, so the next
        // showing tries again.
        if (page) {
            page->setAnchorPoint({0.f, 0.f});
            page->setPosition(0, getBottomInset());
            addChild(page);
            pages_[size_t(index)] = page;
            nlohmann::json& saved = pageStates_[size_t(index)];
            // The state goes in before active() is called below, so the page starts from it. It is
            // then cleared, as the page itself now holds the current state.
            if (auto* tabPage = dynamic_cast<TabPage*>(page); tabPage && !saved.is_null())
                tabPage->restoreState(saved);
            saved = nullptr;
        }
    }
    eng::Node* page = pages_[size_t(index)];
    if (!page)
        return;
    page->setVisible(shown);
    if (auto* tabPage = dynamic_cast<TabPage*>(page)) {
        if (shown)
            tabPage->active();
        else
            tabPage->deactive();
    }
}

void SubTabView::selectPage(int index) {
    if (index < 0 || index >= int(titles_.size()))
        return;
    // Choosing the current title again does nothing, except in an active view whose page is still
    // missing: there it is another attempt to build it.
    if (index == current_ && (pages_[size_t(index)] || !active_)) {
        if (active_ && !pages_[size_t(index)])
            showPage(index, true);
        return;
    }
    // The old page is hidden while current_ still names it.
    if (active_)
        showPage(current_, false);
    titles_[size_t(current_)]->setSelected(false);
    titles_[size_t(current_)]->setFocused(false);
    current_ = index;
    titles_[size_t(index)]->setSelected(true);
    titles_[size_t(index)]->setFocused(true);
    if (active_)
        showPage(index, true);
}

void SubTabView::active() {
    active_ = true;
    setVisible(true);
    showPage(current_, true);
}

void SubTabView::deactive() {
    // The check keeps a second call from deactivating the page twice.
    if (active_)
        showPage(current_, false);
    active_ = false;
    setVisible(false);
}

void SubTabView::saveState(nlohmann::json& state) {
    nlohmann::json pages = nlohmann::json::array();
    for (size_t i = 0; i < pages_.size(); ++i) {
        // Starts from the waiting state, so a page not opened since a restore passes its state on
        // unchanged. A built TabPage writes its own.
        nlohmann::json page = pageStates_[i];
        if (auto* tabPage = dynamic_cast<TabPage*>(pages_[i]))
            tabPage->saveState(page);
        pages.push_back(std::move(page));
    }
    state = {{"page", current_}, {"pages", std::move(pages)}};
}

void SubTabView::restoreState(const nlohmann::json& state) {
    if (!state.is_object())
        return;
    // The pages' states come before the selection, because selectPage may build the chosen page at
    // once and needs its state in place. Surplus entries are ignored, so a different number of
    // tabs does no harm.
    if (auto pages = state.find("pages"); pages != state.end() && pages->is_array())
        for (size_t i = 0; i < pages->size() && i < pages_.size(); ++i) {
            const nlohmann::json& saved = (*pages)[i];
            if (auto* tabPage = dynamic_cast<TabPage*>(pages_[i]))
                tabPage->restoreState(saved);
            else if (!pages_[i])
                pageStates_[i] = saved.is_object() ? saved : nlohmann::json();
        }
    auto it = state.find("page");
    // A missing or non-integer page number leaves the selection as it is, and selectPage ignores
    // one out of range.
    if (it != state.end() && it->is_number_integer())
        selectPage(it->get<int>());
}

} // namespace game
