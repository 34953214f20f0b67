#pragma once

#include "game/economy/AdListener.h"
#include "game/economy/DailyGift.h"
#include "game/ui/DialogBase.h"

#include <array>
#include <cstdint>
#include <string>

namespace eng {
class Label;
}

namespace game {

class CoinCounter;
class KPQButton;

// The daily gift calendar, full screen: a back button, the title "DAILY GIFT", the balance (which opens
// the shop), fifteen gift cells in three rows of five, and a footer with today's gift enlarged. Before
// today's claim the footer offers "OK" (the gift) and a video that doubles it; after it, one video that
// claims the next day's gift at once, after which the dialog closes. A video closed early gives nothing
// and leaves the dialog as it was. While on screen it listens to the video rewards (the coins follow
// through the counter).
class CheckInDialog : public DialogBase, public AdListener {
public:
    static constexpr int kCellTagBase = 100;
    // Less than this long after the first launch, or after a calendar was created in this run, it does
    // not open by itself.
    static constexpr int kFirstLaunchGrace = 7200;
    static constexpr int kReopenGrace = 3600;

    static CheckInDialog* create();

    // Whether the home scene shows the calendar by itself now: two hours after the first launch, no claim
    // today, an hour since the last calendar of this run, and the doubling video ready.
    static bool isReady();
    // Forgets when the last calendar was created (tests).
    static void resetCreationTime();

    // The pictures' names: "checkin/items/coin1.png" and so on, "_dis" for a claimed day.
    static std::string getGiftPicture(const DailyGift& gift, bool claimed);

    eng::Node* getCell(int index) const;
    // The label under cell `index`: "Day 3", "Today", "Next Day", "Claimed".
    const std::string& getCellText(int index) const;
    const std::string& getFooterText() const;
    KPQButton* getOkButton() const { return okButton_; }
    KPQButton* getDoubleButton() const { return doubleButton_; }
    KPQButton* getNextDayButton() const { return nextDayButton_; }
    KPQButton* getBackButton() const { return backButton_; }
    CoinCounter* getCounter() const { return counter_; }

    void onEnter() override;
    void onExit() override;
    void onRewardReceived(int unit) override;

protected:
    CheckInDialog() = default;
    bool init();
    eng::Node* createContent(eng::Size size) override;

private:
    void buildTop();
    void buildCell(int index);
    void buildFooter();
    // After a claim: the cells of the old and the new current day (all when the cycle wrapped), then the
    // footer.
    void refreshAfterClaim(int previousIndex);
    eng::Vec2 cellPosition(int index) const;
    // Not closing, no video being asked for, and not right after a claim.
    bool acceptsPress() const;
    void onOk();
    void onDouble();
    void onNextDay();

    std::array<eng::Node*, 15> cells_{};
    std::array<eng::Label*, 15> cellLabels_{};
    eng::Node* footer_ = nullptr;
    eng::Label* footerLabel_ = nullptr;
    KPQButton* okButton_ = nullptr;
    KPQButton* doubleButton_ = nullptr;
    KPQButton* nextDayButton_ = nullptr;
    KPQButton* backButton_ = nullptr;
    CoinCounter* counter_ = nullptr;
    int64_t lastClaimNanos_ = INT64_MIN / 2;
};

} // namespace game
