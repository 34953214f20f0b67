#pragma once

#include "game/ui/KPQButton.h"

namespace eng {
class Sprite;
}

namespace game {

// The home screen's way to the daily calendar: a desk-calendar page with "DAILY" and today's month and
// day, marked "NEW" while today's puzzle waits and with a tick once it is solved. Pressing it opens the
// calendar and sends "Home_daily_click". The mark follows today's puzzle each time the button appears.
class DailyEntryButton : public KPQButton {
public:
    static DailyEntryButton* create();

    // Today's mark again (and today's date, should midnight have passed).
    void refresh();
    void onEnter() override;

    // "home/daily_done.png", "home/daily_new.png", or none while today's puzzle is not there.
    eng::Sprite* getMark() const { return mark_; }
    bool showsDone() const { return done_; }
    eng::Label* getDateLabel() const { return date_; }

protected:
    DailyEntryButton() = default;
    bool initEntry();

private:
    eng::Sprite* mark_ = nullptr;
    eng::Label* date_ = nullptr;
    bool done_ = false;
};

} // namespace game
