/*
 * Shows one month as a title, a reward counter and a grid of day cells, and keeps them in step
 * with the pack's level list. The first active loads the pack and builds the content; later ones
 * can only start another download. List changes arrive through onLevelDataChanged, which throws
 * the built content away and makes it again. What a rebuild replaces hangs under content_, while
 * the card and the particle burst belong to the month itself. build ends by selecting a day and
 * playing the pop of a newly finished one.
 */
#include "game/daily/MonthView.h"

#include "game/base/Calendar.h"
#include "game/base/Sounds.h"
#include "game/daily/DailyRewardDialog.h"
#include "game/daily/DayView.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelData.h"
#include "game/ui/Fonts.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/KPQButton.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"

#include <cstdio>

namespace game {

namespace {

constexpr float kPopSeconds = 0.3f;
constexpr float kPopScale = 4.f;
// These orders serve two parents: the selector, the cells and the popping cell are sorted within
// content_, while the card, content_ itself (at kZDays) and the burst are sorted within the month.
constexpr int kZPanel = -1, kZSelector = 1, kZDays = 2, kZPop = 5, kZParticles = 6;

} // namespace

const eng::Size MonthView::SIZE{MonthView::kWidth, MonthView::kHeight};

MonthView* MonthView::create(DailyPack* pack) {
    auto* view = new MonthView();
    if (!view->initWithPack(pack)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

MonthView::~MonthView() {
    // The pack was given this object as a listener and may outlive it. pack_ is still null when
    // initWithPack failed.
    if (pack_)
        pack_->removeListener(this);
}

bool MonthView::initWithPack(DailyPack* pack) {
    if (!pack || !Node::init())
        return false;
    pack_ = pack;
    setContentSize(SIZE);
    setAnchorPoint({0.5f, 0.5f});
    if (auto* panel = eng::Scale9Sprite::createWithSpriteFrameName("daily/page_bg.png", eng::Rect(40, 40, 20, 20))) {
        panel->setContentSize({kWidth - 40.f, kHeight});
        panel->setAnchorPoint({0.5f, 0.5f});
        panel->setPosition(kWidth / 2, kHeight / 2);
        addChild(panel, kZPanel);
        panel_ = panel;
    }
    pack_->addListener(this);
    return true;
}

void MonthView::addOpaqueRects(std::vector<eng::Rect>& worldRects) const {
    if (!panel_)
        return;
    // The card's white body spans 4 points in from its sides and top and 8 up from its bottom (the shadow
    // below it), less corners of radius 36: a tall and a wide rectangle.
    const eng::Size size = panel_->getContentSize();
    constexpr float kSide = 4.f, kTop = 4.f, kBottom = 8.f, kRadius = 36.f;
    const float x0 = kSide, x1 = size.width - kSide, y0 = kBottom, y1 = size.height - kTop;
    // For the 710 by 622 panel the body runs from (4, 8) to (706, 618). The tall rectangle is then
    // 630 by 610 at (40, 8) and the wide one 702 by 538 at (4, 44); they overlap in the middle and
    // both miss the corners.
    HoledBackdrop::addShowingRect(panel_, {x0 + kRadius, y0, x1 - x0 - 2 * kRadius, y1 - y0}, worldRects);
    HoledBackdrop::addShowingRect(panel_, {x0, y0 + kRadius, x1 - x0, y1 - y0 - 2 * kRadius}, worldRects);
}

eng::Vec2 MonthView::cellCentre(int column, int row) {
    // Column 0, row 0 lies at (80, 487) and column 6, row 5 at (650, 57): rows run downwards, so y
    // falls by 86 with each.
    return {80.f + 95.f * float(column), 487.f - 86.f * float(row)};
}

void MonthView::active() {
    if (!activated_) {
        activated_ = true;
        // The cache is read (and the download started) before the page is built, so the build reads a
        // list that does not change under it.
        pack_->loadData();
        if (!built_)
            build();
        return;
    }
    // A month that could not be had (or is still short of days) is asked for again.
    if (pack_->shouldRefresh())
        pack_->download();
}

void MonthView::onLevelDataChanged() {
    // A build reads the list (from its cache while it is empty) before it makes the cells.
    if (building_)
        return;
    // clear resets built_, so it is remembered first. A change that comes before the first build,
    // such as during loadData in active, needs no rebuild: the page is built when it is activated.
    const bool wasBuilt = built_;
    clear();
    if (!wasBuilt)
        return;
    build();
    // The rebuilt page selected its day afresh: the scene's play button follows.
    if (onSelection_)
        onSelection_(this);
}

void MonthView::clear() {
    // The title, reward button, cells and selector are all children of content_, so they leave the
    // page with it. The plain pointers to them have to be reset in the same step, or later calls
    // would use detached nodes.
    if (content_)
        content_->removeFromParent();
    content_ = nullptr;
    days_.clear();
    selected_ = nullptr;
    selector_ = nullptr;
    reward_ = nullptr;
    title_ = nullptr;
    built_ = false;
}

void MonthView::build() {
    clear();
    built_ = true;
    // While this is set onLevelDataChanged returns at once; otherwise a change reported during the
    // loop below would remove content_ and empty days_ in the middle of the build.
    building_ = true;
    pack_->getFinishCount(); // reads the cache of an empty list now, before anything is made
    content_ = eng::Node::create();
    content_->setContentSize(SIZE);
    addChild(content_, kZDays);
    DailyPack& month = *pack_;
    const eng::Color4B text = eng::Color4B::fromArgb(kTextColor);

    char heading[64];
    std::snprintf(heading, sizeof heading, "%s %d", getMonthName(month.month).c_str(), month.year);
    title_ = eng::Label::createWithTTF(heading, defaultBoldFontName(), 32.f);
    title_->setTextColor(text);
    title_->setAnchorPoint({0.f, 0.5f});
    title_->setPosition(45.f, kHeight - 50.f);
    content_->addChild(title_);

    // A month without a valid year gets zero days: no cells, no weekday lookup and a counter that
    // ends in "/0".
    const int days = month.year > 0 ? daysInMonth(month.year, month.month) : 0;
    reward_ = KPQButton::create("daily/gift.png");
    reward_->setTextAlign(KPQButton::kHorizontal);
    reward_->setTextMargin(8.f);
    reward_->setText(std::to_string(month.getFinishCount()) + "/" + std::to_string(days), 32.f, text);
    reward_->enableBold();
    reward_->doLayout();
    // The right edge is pinned at x = 705, so a longer count grows leftwards instead of off the
    // page.
    reward_->setAnchorPoint({1.f, 0.5f});
    reward_->setPosition(kWidth - 45.f, kHeight - 50.f);
    reward_->setCallBack([this](KPQButton*) { showReward(); });
    content_->addChild(reward_);
    // A month whose reward was collected earlier must lose its gift and callback on every build,
    // as the button is made anew.
    refreshReward();

    const int first = days > 0 ? getWeekDay(month.year, month.month, 1) : 0;
    for (int day = 1; day <= days; ++day) {
        DayView* cell = DayView::create(day, month.getLevelAtDay(day));
        // With day 1 on weekday 3, day 1 goes to column 3, row 0, and day 5 to column 0, row 1,
        // since 3 + 5 - 1 = 7.
        cell->setPosition(cellCentre(columnOf(day, first), rowOf(day, first)));
        cell->setCallBack([this](KPQButton* pressed) {
            Sounds::playEffect(Sounds::kClick);
            select(static_cast<DayView*>(pressed), true);
        });
        content_->addChild(cell, kZDays);
        days_.push_back(cell);
    }

    // The latest day still open, else the latest day that has a level.
    DayView* initial = nullptr;
    // If days 1 to 20 have levels and 19 and 20 are finished, this picks 18; if all 20 are
    // finished it finds none and the next loop picks 20.
    for (auto it = days_.rbegin(); it != days_.rend() && !initial; ++it)
        if ((*it)->getLevel() && !(*it)->isFinished())
            initial = *it;
    for (auto it = days_.rbegin(); it != days_.rend() && !initial; ++it)
        if ((*it)->getLevel())
            initial = *it;
    // No callback from here: on a first visit the page view reports the turn after the build, and
    // after a rebuild onLevelDataChanged calls onSelection_ itself.
    if (initial)
        select(initial, false);
    building_ = false;
    // Runs last because it takes the cell's final position as the place to return to.
    showNewFinished();
}

DayView* MonthView::getDayView(int day) const {
    return day >= 1 && day <= int(days_.size()) ? days_[size_t(day - 1)] : nullptr;
}

LevelData* MonthView::getSelectedLevel() const {
    return selected_ ? selected_->getLevel() : nullptr;
}

bool MonthView::selectDay(int day) {
    DayView* cell = getDayView(day);
    if (!cell || !cell->getLevel())
        return false;
    select(cell, true);
    return true;
}

void MonthView::select(DayView* day, bool notify) {
    if (!day || !day->getLevel())
        return;
    // The old day is released before the new one is marked, so selecting the same day again leaves
    // it selected.
    if (selected_)
        selected_->select(false);
    selected_ = day;
    day->select(true);
    if (selector_)
        selector_->removeFromParent();
    // The marker is made anew because its frame depends on whether the day is finished. It lies
    // below the cells in content_, and if the frame cannot be had the day is still selected, just
    // without a marker.
    selector_ = eng::Sprite::createWithSpriteFrameName(day->isFinished() ? "daily/pic_selector.png"
                                                                          : "daily/text_selector.png");
    if (selector_) {
        selector_->setPosition(day->getPosition());
        content_->addChild(selector_, kZSelector);
    }
    if (notify && onSelection_)
        onSelection_(this);
}

void MonthView::showReward() {
    if (pack_->isRewardCollected())
        return;
    Sounds::playEffect(Sounds::kClick);
    // The dialog's callback holds a reference, so the month still exists when the dialog is
    // dismissed, even if its page has gone.
    eng::RefPtr<MonthView> self(this);
    if (DailyRewardDialog* dialog = DailyRewardDialog::show(pack_.get()))
        dialog->setDismissCallback([self] { self->refreshReward(); });
}

void MonthView::refreshReward() {
    if (!reward_ || !pack_->isRewardCollected())
        return;
    reward_->setIcon("");
    reward_->setCallBack(nullptr);
    reward_->doLayout();
}

void MonthView::showNewFinished() {
    DailyPack& month = *pack_;
    if (!month.hasNewFinished())
        return;
    // Only the last entry of the new finishes pops. The day has to be looked up before
    // clearLastFinish, which runs even when the day has no cell here.
    DayView* cell = getDayView(month.getDayOfLevel(month.getNewFinished().back().get()));
    month.clearLastFinish();
    if (!cell)
        return;
    // The cell pops up large in the middle of the page and shrinks back to its place.
    const eng::Vec2 home = cell->getPosition();
    // At four times its size the 70 point cell covers 280 points, so it is raised above its
    // neighbours.
    cell->setLocalZOrder(kZPop);
    cell->setScale(kPopScale);
    cell->setPosition(kWidth / 2, kHeight / 2);
    cell->runAction(eng::Spawn::create(eng::ScaleTo::create(kPopSeconds, 1.f), eng::MoveTo::create(kPopSeconds, home)));
    scheduleOnce(
        [this, home](float) {
            // The burst joins the month rather than content_, so a rebuild in the meantime does
            // not take it away.
            if (auto* burst = eng::ParticleSystem::create("res/list_finish_2.plist")) {
                burst->setAutoRemoveOnFinish(true);
                burst->setPosition(home);
                addChild(burst, kZParticles);
            }
        },
        kPopSeconds * 2, "particle");
    // The cell lands after 0.3 s, the burst follows at 0.6 s and the dialog at 1.1 s. showReward
    // checks again whether the reward was collected, which covers a tap on the button in between.
    if (month.isAllDone() && !month.isRewardCollected())
        scheduleOnce([this](float) { showReward(); }, kPopSeconds * 2 + 0.5f, "reward");
}

} // namespace game
