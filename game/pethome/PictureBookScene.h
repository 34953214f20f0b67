#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "game/ui/Stateful.h"

#include <vector>

namespace eng {
class EventListenerTouchOneByOne;
class Touch;
} // namespace eng

namespace game {

class NavigationBar;
class PageCurl;
class PicturePage;

// The dog's photo book: ten pages of two photos each over a blue checkerboard, under a bar whose back button
// reads "<name>'s trip". Pages are built when first needed and stacked, earlier pages on top. A tap on a
// photo opens it large; a tap right or left of the middle, or a horizontal swipe, turns the page, which
// rolls over its spine in 0.6 seconds (PageCurl); touches wait until a turn ends.
class PictureBookScene : public eng::Scene, public Stateful {
public:
    static constexpr int kPageCount = 10;
    static constexpr float kTurnSeconds = 0.6f;
    static constexpr float kSquare = 272.f;
    static constexpr float kTapDistance = 5.f;
    static constexpr float kSwipeDistance = 20.f;
    static constexpr float kTapMargin = 50.f;

    static PictureBookScene* create(int page = 0);

    SceneState* getState() override;
    void onEnter() override;
    void onExit() override;

    void nextPage();
    void prevPage();
    int getCurrentPage() const { return current_; }
    bool isTurning() const { return !touchEnabled_; }
    // The page, built when it was not yet.
    PicturePage* ensurePage(int index);
    // The page if it has been built; null otherwise.
    PicturePage* getPage(int index) const;
    NavigationBar* getNavigationBar() const { return bar_; }
    // The page turning now, bent; null between turns.
    PageCurl* getCurl() const { return curl_; }

    // What a touch from `start` to `end` does: opens a photo, turns a page or nothing.
    void handleTouch(eng::Vec2 start, eng::Vec2 end);

protected:
    PictureBookScene() = default;
    bool init(int page);

private:
    void addBackground();
    void turn(PicturePage* page, bool away);
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    std::vector<PicturePage*> pages_;
    NavigationBar* bar_ = nullptr;
    PageCurl* curl_ = nullptr;
    int current_ = 0;
    bool touchEnabled_ = true;
    eng::Vec2 touchDownPoint_;
    float pageScale_ = 1.f;
    eng::Vec2 pageCentre_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};

} // namespace game
