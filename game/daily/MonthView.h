#pragma once

#include "game/library/LevelDataChangedListener.h"

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <functional>
#include <vector>

namespace eng {
class Label;
class Scale9Sprite;
class Sprite;
} // namespace eng

namespace game {

class DailyPack;
class DayView;
class KPQButton;
class LevelData;

// One month of the calendar: its name and year, the reward button with the month's finished count, and a
// grid of seven columns with one DayView per day. Built the first time its page becomes the current one;
// each time the page becomes current again while the month still lacks levels it is asked for again.
// Rebuilt when the month's list changes, telling its selection callback (the day selected afresh).
class MonthView : public eng::Node, public LevelDataChangedListener {
public:
    static constexpr float kWidth = 750.f;
    static constexpr float kHeight = 622.f;
    static const eng::Size SIZE;
    static constexpr uint32_t kTextColor = 0xFF333333;
    using SelectionCallback = std::function<void(MonthView*)>;

    static MonthView* create(DailyPack* pack);
    ~MonthView() override;

    // The cell centre of `column` (0 to 6) and `row` (from the top) in the page.
    static eng::Vec2 cellCentre(int column, int row);
    // The column and row of `day` in a month whose day 1 falls on `firstWeekDay` (0 to 6).
    static int columnOf(int day, int firstWeekDay) { return (firstWeekDay + day - 1) % 7; }
    static int rowOf(int day, int firstWeekDay) { return (firstWeekDay + day - 1) / 7; }

    // The page became the current one: the first time it asks the month for its data and builds the
    // content; later, while the month is short of levels, it asks for them again.
    void active();
    bool isBuilt() const { return built_; }

    DailyPack* getPack() const { return pack_.get(); }
    LevelData* getSelectedLevel() const;
    DayView* getSelectedDay() const { return selected_; }
    // The day's cell; none before the page is built or outside the month.
    DayView* getDayView(int day) const;
    // Selects the day's cell (only days with a level); false when it cannot be selected.
    bool selectDay(int day);
    KPQButton* getRewardButton() const { return reward_; }
    eng::Label* getTitle() const { return title_; }
    // Opens the month reward dialog (what the reward button does while the reward is not collected).
    void showReward();
    // After the reward dialog: the gift goes and the button does nothing once the reward is collected.
    void refreshReward();

    void setSelectionChangedCallback(SelectionCallback callback) { onSelection_ = std::move(callback); }

    // The world rectangles the page's white card fills wholly while it shows (its body less the rounded
    // corners and the shadow below), for the screen's backdrop to leave out.
    void addOpaqueRects(std::vector<eng::Rect>& worldRects) const;

    void onLevelDataChanged() override;

protected:
    MonthView() = default;
    bool initWithPack(DailyPack* pack);

private:
    void build();
    void clear();
    void select(DayView* day, bool notify);
    // The pop of a newly finished day, the month's reward when it is now all done.
    void showNewFinished();

    eng::RefPtr<DailyPack> pack_;
    eng::Scale9Sprite* panel_ = nullptr;
    bool built_ = false;
    bool activated_ = false;
    bool building_ = false;
    std::vector<DayView*> days_; // children, day 1 first
    DayView* selected_ = nullptr;
    eng::Sprite* selector_ = nullptr;
    KPQButton* reward_ = nullptr;
    eng::Label* title_ = nullptr;
    eng::Node* content_ = nullptr;
    SelectionCallback onSelection_;
};

} // namespace game
