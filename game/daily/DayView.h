#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace eng {
class Label;
}

namespace game {

class LevelData;
class LevelThumb;

// One day of a month page: the day's number, or once its level is finished the level's picture as a
// small thumbnail that plays its frames. A day without a level shows a pale number and takes no touch.
class DayView : public KPQButton {
public:
    static constexpr float SIZE = 70.f;
    static constexpr uint32_t kEmptyColor = 0xFFCCCED3;
    static constexpr uint32_t kNumberColor = 0xFF4D5975;
    static constexpr uint32_t kSelectedColor = 0xFFFFFFFF;

    // `level` may be none.
    static DayView* create(int day, LevelData* level);

    int getDay() const { return day_; }
    LevelData* getLevel() const { return level_.get(); }
    bool isFinished() const { return finished_; }
    // The number turns white while selected (days showing a number).
    void select(bool selected);
    bool isChosen() const { return selected_; }

    eng::Label* getNumberLabel() const { return number_; }
    // The picture once it has loaded; none before, and for a day not finished.
    LevelThumb* getThumb() const { return thumb_; }

protected:
    DayView() = default;
    bool initDay(int day, LevelData* level);

private:
    void showPicture();

    int day_ = 0;
    eng::RefPtr<LevelData> level_;
    bool finished_ = false;
    bool selected_ = false;
    eng::Label* number_ = nullptr;
    LevelThumb* thumb_ = nullptr;
};

} // namespace game
