/*
 * Runs the book as a stack of page nodes that are built when needed and hidden once turned. A
 * touch goes from the listener to handleTouch, which opens a photo or calls nextPage or prevPage;
 * these move current_ first and then hand the moving page to turn. During a turn a PageCurl takes
 * the place of that page and touchEnabled_ stays false, which holds back further touches and turns
 * until the timer ends. The saved state is just the page number, from which a new book is built.
 */
#include "game/pethome/PictureBookScene.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/pet/PetData.h"
#include "game/pethome/PageCurl.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/pethome/PhotoDialog.h"
#include "game/pethome/PicturePage.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/SceneStack.h"
#include "game/ui/SceneState.h"
#include "game/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace game {

namespace {

// Used as a printf format with the pet's name as its one argument, so the text under this number
// must hold exactly one %s.
constexpr int kTitleText = 790; // "%s's trip"
constexpr uint32_t kSquareLight = 0xFF3595EF;
constexpr uint32_t kSquareDark = 0xFF1785E9;
constexpr float kPushSeconds = 0.15f;
constexpr float kPageMargin = 20.f;

// Keeps the page as a number and not as a pointer, because restore builds a new scene with its own
// page nodes.
class PictureBookState : public SceneState {
public:
    static PictureBookState* create(int page) {
        auto* state = new PictureBookState();
        state->page = page;
        state->autorelease();
        return state;
    }
    eng::Scene* restore() override { return PictureBookScene::create(page); }
    int page = 0;
};

} // namespace

void openPictureBook() {
    SceneStack::push<PictureBookScene>(kTransitionPushIn, kPushSeconds);
}

PictureBookScene* PictureBookScene::create(int page) {
    auto* scene = new PictureBookScene();
    if (!scene->init(page)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool PictureBookScene::init(int page) {
    if (!Scene::init())
        return false;
    const eng::Size screen = getScreenSize();
    addBackground();

    bar_ = NavigationBar::create();
    const float barBottom = screen.height - NavigationBar::defaultHeight();
    bar_->setPosition(0, barBottom);
    char title[160];
    // snprintf cuts a title that is too long: at most 159 bytes and the closing zero fit.
    std::snprintf(title, sizeof title, L_STR(kTitleText).c_str(), PetData::load()->getName().c_str());
    bar_->setBackButton(title, [] { SceneStack::back(); });
    // Pages lie at 10 and below, and a curl takes the order of its page, so 20 keeps the bar above
    // both.
    addChild(bar_, 20);

    // The pages fill the room below the bar, at most at their own size.
    const float room = barBottom - getSafeBottom();
    // The tighter side decides. On a screen 750 wide with 1200 of room, the width gives 710 / 880
    // = 0.81 and the height 1160 / 1126 = 1.03, so the scale is 0.81; the leading 1 stops pages
    // from growing on large screens.
    pageScale_ = std::min({1.f, (screen.width - 2 * kPageMargin) / PicturePage::kWidth,
                           (room - 2 * kPageMargin) / PicturePage::kHeight});
    pageCentre_ = {screen.width / 2, getSafeBottom() + room / 2};

    pages_.assign(kPageCount, nullptr);
    // A page number from outside may be out of range: -1 opens the first page and 12 the last.
    current_ = std::clamp(page, 0, kPageCount - 1);
    // The pages before the current one are turned already.
    for (int i = 0; i <= current_; ++i)
        if (PicturePage* built = ensurePage(i); built && i < current_)
            built->setVisible(false);
    // The next page lies ready underneath. On the last page the index is the current one again,
    // and ensurePage just returns the page it has.
    ensurePage(std::min(current_ + 1, kPageCount - 1));
    return true;
}

void PictureBookScene::addBackground() {
    const eng::Size screen = getScreenSize();
    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kSquareLight), screen.width, screen.height), -10);
    // Rounded up so that a partly visible square still covers the edge: a width of 1000 / 272 =
    // 3.7 gives 4 columns.
    const int columns = int(std::ceil(screen.width / kSquare));
    const int rows = int(std::ceil(screen.height / kSquare));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Squares with an even sum are left out, since the light layer underneath already
            // shows there.
            if ((row + column) % 2 == 0)
                continue;
            auto* square = eng::LayerColor::create(eng::Color4B::fromArgb(kSquareDark), kSquare, kSquare);
            square->setPosition(column * kSquare, row * kSquare);
            addChild(square, -9);
        }
}

SceneState* PictureBookScene::getState() {
    // current_ changes when a turn starts, so a state taken during a turn names the page being
    // turned to.
    return PictureBookState::create(current_);
}

PicturePage* PictureBookScene::getPage(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

// Builds each page at most once; a failed build leaves the slot null, so a later call tries again.
// The page reads the photo list while it is built, so photos won afterwards do not appear on a
// page that already exists.
PicturePage* PictureBookScene::ensurePage(int index) {
    if (index < 0 || index >= kPageCount)
        return nullptr;
    if (pages_[size_t(index)])
        return pages_[size_t(index)];
    PicturePage* page = PicturePage::create(index, PetData::load()->getPhotos(), kPageCount);
    if (!page)
        return nullptr;
    // Turned over its left edge, the spine.
    page->setAnchorPoint({0.f, 0.5f});
    page->setScale(pageScale_);
    // With the anchor on the left edge, x is the spine and not the middle: at scale 1 and a centre
    // of 540 it is 540 - 440 = 100.
    page->setPosition(pageCentre_.x - PicturePage::kWidth * pageScale_ / 2, pageCentre_.y);
    // Page 0 gets order 10 and page 9 gets 1, so hiding a page uncovers the one after it.
    addChild(page, 10 - index);
    pages_[size_t(index)] = page;
    return page;
}

void PictureBookScene::nextPage() {
    if (!touchEnabled_ || current_ >= kPageCount - 1)
        return;
    // Fetched before current_ moves on, because the page that rolls away is the old one; the new
    // page must exist by then, as it comes into view beneath.
    PicturePage* leaving = ensurePage(current_);
    ++current_;
    ensurePage(current_);
    ensurePage(current_ + 1); // ready under it for the next turn
    turn(leaving, true);
}

void PictureBookScene::prevPage() {
    if (!touchEnabled_ || current_ <= 0)
        return;
    --current_;
    // The earlier page rolls back over the later one, which stays visible below it until the page
    // lies flat.
    turn(ensurePage(current_), false);
}

// Rolls a page off the stack when away is true, or back onto it when false. The caller has already
// set current_, so only the look of the book changes here.
void PictureBookScene::turn(PicturePage* page, bool away) {
    if (!page)
        return;
    Sounds::playEffect(Sounds::kClick);
    touchEnabled_ = false;
    unschedule("turn");
    if (curl_) {
        curl_->removeFromParent();
        curl_ = nullptr;
    }
    // The page rolls over its spine as a bent picture of itself; the page shows again once it lies flat.
    page->setScale(pageScale_);
    // A page coming back is still hidden from its own turn, so it is shown before the curl is made
    // from it and hidden again afterwards.
    page->setVisible(true);
    curl_ = PageCurl::create(page);
    // Without a curl the timer still runs its full time and leaves the page shown or hidden as it
    // should be.
    if (curl_) {
        curl_->setAnchorPoint(page->getAnchorPoint());
        curl_->setPosition(page->getPosition());
        curl_->setScale(pageScale_);
        // Set now and not at the first tick, so that the curl starts flat or fully turned to suit
        // its direction.
        curl_->setProgress(away ? 0.f : 1.f);
        addChild(curl_, page->getLocalZOrder());
    }
    page->setVisible(false);
    // The lambda is not mutable and cannot change a captured float, so the running time sits
    // behind a shared pointer.
    auto elapsed = std::make_shared<float>(0.f);
    schedule(
        [this, page, away, elapsed](float dt) {
            *elapsed += dt;
            // Capped at 1 because a long frame can overshoot. After 0.15 of 0.6 seconds t is 0.25:
            // a page going away stands at 0.25, one coming back at 0.75.
            const float t = std::min(1.f, *elapsed / kTurnSeconds);
            if (curl_)
                curl_->setProgress(away ? t : 1.f - t);
            if (t < 1.f)
                return;
            unschedule("turn");
            if (curl_) {
                curl_->removeFromParent();
                curl_ = nullptr;
            }
            page->setVisible(!away);
            touchEnabled_ = true;
        },
        0.f, "turn");
}

void PictureBookScene::handleTouch(eng::Vec2 start, eng::Vec2 end) {
    if (!touchEnabled_)
        return;
    const eng::Vec2 move = end - start;
    const float centre = getScreenSize().width / 2;
    // A finger that barely moved counts as a tap. A move of (3, 4) has length 5 and is no longer a
    // tap, and it is too short for a swipe, so it does nothing.
    if (std::hypot(move.x, move.y) < kTapDistance) {
        if (PicturePage* page = getPage(current_)) {
            // Photos are tried before the page halves; otherwise a tap on a print beside the
            // middle would turn the page.
            const int photo = page->photoAt(end);
            if (photo >= 0) {
                Sounds::playEffect(Sounds::kClick);
                PhotoDialog::show(photo);
                return;
            }
        }
        // A band of 50 points on either side of the middle does nothing: on a width of 750, x
        // above 425 goes forward and x below 325 goes back.
        if (end.x > centre + kTapMargin)
            nextPage();
        else if (end.x < centre - kTapMargin)
            prevPage();
        return;
    }
    // Only a mainly horizontal move can turn a page: (-30, 10) goes forward, while (-30, 40) is
    // ignored.
    if (std::fabs(move.x) > std::fabs(move.y)) {
        if (move.x < -kSwipeDistance)
            nextPage();
        else if (move.x > kSwipeDistance)
            prevPage();
    }
}

bool PictureBookScene::onTouchBegan(eng::Touch* touch) {
    if (!touchEnabled_)
        return false;
    // Kept for onTouchEnded, which needs both ends of the move to tell a tap from a swipe.
    touchDownPoint_ = touch->getLocation();
    return true;
}

void PictureBookScene::onTouchEnded(eng::Touch* touch) {
    handleTouch(touchDownPoint_, touch->getLocation());
}

// The listener lives only while the scene is on stage: it is made here and removed in onExit, so
// each new entry registers a fresh one.
void PictureBookScene::onEnter() {
    Scene::onEnter();
    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) { return onTouchBegan(touch); };
    listener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { onTouchEnded(touch); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_.get(), this);
}

void PictureBookScene::onExit() {
    if (listener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    listener_ = nullptr;
    Scene::onExit();
}

} // namespace game
