#pragma once

#include "game/ui/DialogBase.h"

#include <cstdint>

namespace game {

class KPQButton;

// The invitation to today's puzzle shown when the home opens: the month and day on a desk calendar
// before a turning light, "Let's start the challenge of today!" and "PLAY", which opens the calendar.
// Creating it records the time in the settings ("dtime").
class DailyDialog : public DialogBase {
public:
    static constexpr float kWidth = 674.f;
    static constexpr float kHeight = 793.f;
    // A second invitation the same day waits at least this long.
    static constexpr int64_t kRepeatSeconds = 1800;

    // Today's puzzle exists and is not finished, and the invitation was not shown today or was shown
    // more than half an hour ago.
    static bool isReady();
    static DailyDialog* create();
    static DailyDialog* show();

    KPQButton* getPlayButton() const { return play_; }
    KPQButton* getCloseButton() const { return close_; }

protected:
    DailyDialog() = default;
    bool init();

private:
    KPQButton* play_ = nullptr;
    KPQButton* close_ = nullptr;
};

} // namespace game
