#pragma once

#include "game/ui/Stateful.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class HoledBackdrop;
class InkSprite;

class KPQButton;
class LevelData;
class LoadingView;
class MonthPageView;

// The daily puzzle calendar: the title and back button, the month's trophy (gold once every day of the
// month on the current page is solved), the month pages with their page arrows, and the play button for
// the selected day: today's puzzle and solved days play at once, an earlier day first asks for a video. The
// play button shows only while a day is selected (a month not had yet has none).
class DailyScene : public eng::Scene, public Stateful {
public:
    static constexpr size_t kNoPage = size_t(-1);
    static constexpr uint32_t kBackgroundColor = 0xFFEAF1FB;

    // Opens on `page` (counted from the oldest month) when it exists; otherwise on the newest month with
    // levels finished since its list was last shown, else on the newest month.
    static DailyScene* create(size_t page = kNoPage);
    // Loads the calendar's sprite sheet once (the scene and its dialog use it).
    static void loadSheet();
    // Names the sheet's frames only: its texture loads with the first sprite made of one of them.
    static void nameSheet();

    SceneState* getState() override;
    void onEnter() override;

    MonthPageView* getPages() const { return pages_; }
    HoledBackdrop* getBackdrop() const { return backdrop_; }
    KPQButton* getPlayButton() const { return play_; }
    KPQButton* getBackButton() const { return back_; }
    KPQButton* getPrevArrow() const { return prev_; }
    KPQButton* getNextArrow() const { return next_; }
    InkSprite* getCup() const { return cup_; }
    // While there are no months (no archive yet and none could be had): the page that says so, with its
    // retry button; none once the months show.
    eng::Node* getOfflinePage() const { return offline_; }
    KPQButton* getRetryButton() const { return retry_; }
    // Whether the archive is being asked for (the loading dots show in place of the message).
    bool isLoadingArchive() const { return asking_; }
    // The retry button's action: asks the server for the archive again.
    void retry();
    bool isCupGold() const { return gold_; }
    LevelData* getSelectedLevel() const;

    // The play button's action: open the selected level, or ask for the video that unlocks it.
    void play();
    // The cup, the arrows and the play button for the current page and selection.
    void refresh();

protected:
    DailyScene() = default;
    bool initWithPage(size_t page);

private:
    // World rectangles that opaque draws over the backdrop fill wholly.
    void findOpaqueCovers(std::vector<eng::Rect>& holes) const;
    void buildPages(size_t page);
    void buildOfflinePage();
    void askForArchive();
    void showAsking(bool asking);
    size_t startPage(size_t saved) const;

    MonthPageView* pages_ = nullptr;
    HoledBackdrop* backdrop_ = nullptr;
    KPQButton* play_ = nullptr;
    KPQButton* back_ = nullptr;
    KPQButton* prev_ = nullptr;
    KPQButton* next_ = nullptr;
    InkSprite* cup_ = nullptr;
    bool gold_ = false;
    bool asking_ = false;
    float pagesY_ = 0.f;
    size_t wantedPage_ = kNoPage;
    eng::Node* offline_ = nullptr;
    eng::Node* offlineText_ = nullptr;
    LoadingView* loadingDots_ = nullptr;
    KPQButton* retry_ = nullptr;
};

} // namespace game
