#include "game/daily/DailyScene.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/daily/InkSprite.h"
#include "game/daily/MonthPageView.h"
#include "game/daily/MonthView.h"
#include "game/economy/AdManager.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelData.h"
#include "game/library/PackStore.h"
#include "game/play/PlayEntry.h"
#include "game/ui/Fonts.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LoadingView.h"
#include "game/ui/RayLight.h"
#include "game/ui/SceneStack.h"
#include "game/ui/SceneState.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/IntervalActions.h"

namespace game {

namespace {

const char* const kSheet = "res/daily.plist";
constexpr float kPlayBelowCentre = 492.f;
constexpr float kPagesBelowCentre = 430.f;
const eng::Size kPlaySize{674.f, 106.f};
// "The daily puzzles need the internet the first time. Check your connection and try again.", "RETRY".
constexpr int kOfflineText = 730;
constexpr int kRetryText = 731;
constexpr uint32_t kOfflineTextColor = 0xFF4D5975;
constexpr uint32_t kTitleColor = 0xFF333333;
// The cup's ink (either colour), in rows of its frame's pixels, two clear pixels around it: its rim, the
// bowl and handles, the bowl's foot, the stem, the base, the shadow.
const std::vector<eng::Rect> kCupInk = {{38, 18, 144, 26}, {15, 44, 190, 83}, {64, 127, 92, 14},
                                        {96, 141, 28, 21}, {56, 162, 108, 36}, {42, 198, 136, 19}};
// Its opaque parts (either colour) beside the largest opaque rectangle: the rim's ends, the bowl's sides
// and bottom, the stem and the foot.
const std::vector<eng::Rect> kCupOpaque = {{46, 20, 128, 20}, {45, 21, 9, 63},  {166, 21, 9, 63},
                                           {81, 120, 58, 14}, {98, 130, 24, 40}, {72, 166, 76, 38}};
// The play button's frame (64 x 72) beside its largest opaque rectangle: its straight top and bottom
// edges are opaque from column 26 to 37, where its middle is stretched.
const std::vector<eng::Rect> kPlayOpaqueBands = {{26, 0, 11, 72}};
constexpr int kZBackground = -10, kZTrophy = 1, kZPages = 2, kZButtons = 3;

class DailySceneState : public SceneState {
public:
    static DailySceneState* create(size_t page) {
        auto* state = new DailySceneState();
        state->page = page;
        state->autorelease();
        return state;
    }
    eng::Scene* restore() override { return DailyScene::create(page); }
    size_t page = DailyScene::kNoPage;
};

} // namespace

void DailyScene::loadSheet() {
    auto& frames = eng::SpriteFrameCache::getInstance();
    if (!frames.hasSpriteFrame("daily/cup_gray.png"))
        frames.addSpriteFramesWithFile(kSheet);
}

void DailyScene::nameSheet() {
    eng::SpriteFrameCache::getInstance().addSpriteFramesOnDemand(kSheet);
}

DailyScene* DailyScene::create(size_t page) {
    auto* scene = new DailyScene();
    if (!scene->initWithPage(page)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool DailyScene::initWithPage(size_t page) {
    if (!Scene::init())
        return false;
    loadSheet();
    const eng::Size screen = getScreenSize();
    const eng::Vec2 centre = getCenter();
    backdrop_ = HoledBackdrop::create(eng::Color4B::fromArgb(kBackgroundColor), screen);
    backdrop_->setCoversScreen(true);
    backdrop_->setHoleFinder([this](std::vector<eng::Rect>& holes) { findOpaqueCovers(holes); });
    addChild(backdrop_, kZBackground);

    // Title and back button.
    const float barY = getTop() - (hasTopNotch() ? 110.f : 60.f);
    auto* title = eng::Label::createWithTTF(L_STR(220), defaultBoldFontName(), 36.f);
    title->setTextColor(eng::Color4B::fromArgb(kTitleColor));
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(centre.x, barY);
    addChild(title, kZButtons);
    back_ = KPQButton::create("gallery/btn_back.png"); // dark on the light page
    back_->setPosition(60.f, barY);
    back_->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        SceneStack::back();
    });
    addChild(back_, kZButtons);

    // The trophy between the title and the pages: turning light, sparkles, the cup.
    pagesY_ = centre.y - kPagesBelowCentre;
    const eng::Vec2 trophy{centre.x, (pagesY_ + MonthView::kHeight + barY - 40.f) / 2};
    if (auto* light = RayLight::create("daily/light.png", RayLight::Shape{})) {
        light->setScale(2.f);
        light->setPosition(trophy);
        // The cup (drawn after it) hides its middle.
        light->setCoverFinder([this](std::vector<eng::Rect>& covers) {
            if (cup_)
                HoledBackdrop::addOpaqueRegion(cup_, covers, kCupOpaque);
        });
        light->runAction(eng::RepeatForever::create(eng::RotateBy::create(12.f, 360.f)));
        addChild(light, kZTrophy);
    }
    if (auto* sparkles = eng::ParticleSystem::create("res/particle_daily.plist")) {
        sparkles->setPosition(trophy);
        addChild(sparkles, kZTrophy);
    }
    cup_ = InkSprite::create("daily/cup_gray.png", kCupInk);
    if (cup_) {
        cup_->setPosition(trophy);
        addChild(cup_, kZTrophy);
    }

    // The page arrows either side of the cup.
    prev_ = KPQButton::create("daily/arrow.png");
    prev_->setScaleX(-1.f);
    prev_->setPosition(trophy + eng::Vec2(-260.f, 0.f));
    prev_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (pages_)
            pages_->scrollToPrev();
    });
    addChild(prev_, kZButtons);
    next_ = KPQButton::create("daily/arrow.png");
    next_->setPosition(trophy + eng::Vec2(260.f, 0.f));
    next_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (pages_)
            pages_->scrollToNext();
    });
    addChild(next_, kZButtons);

    play_ = KPQButton::create();
    play_->setBackground("btn/bg_pink.png", eng::Rect(30, 30, 4, 4));
    play_->setText(L_STR(221), 40.f, eng::Color4B(255, 255, 255, 255));
    play_->enableBold();
    play_->setTextAlign(KPQButton::kHorizontal);
    play_->setTextMargin(14.f);
    play_->setContentSize(kPlaySize);
    play_->setPosition(centre.x, centre.y - kPlayBelowCentre);
    play_->setCallBack([this](KPQButton*) { play(); });
    addChild(play_, kZButtons);

    wantedPage_ = page;
    buildPages(page);
    if (!pages_) {
        // No archive yet (a first run offline): a page says so and offers a retry; the months show once
        // the archive comes.
        buildOfflinePage();
        askForArchive();
    }

    SceneStack::backOnBackKey(this);
    return true;
}

void DailyScene::findOpaqueCovers(std::vector<eng::Rect>& holes) const {
    // What the play button, the cup and the month cards' white bodies cover; with them the backdrop covers
    // the screen.
    if (play_)
        HoledBackdrop::addOpaqueSlices(play_->getBackground(), holes, kPlayOpaqueBands);
    // The cup's opaque middle, over the light (drawn over the hole, then wholly covered).
    if (cup_)
        HoledBackdrop::addOpaqueRegion(cup_, holes, kCupOpaque);
    if (!pages_ || !pages_->isVisible())
        return;
    const eng::AffineTransform toWorld = pages_->getNodeToWorldTransform();
    const eng::Size size = pages_->getContentSize();
    const eng::Rect shown = toWorld.applyToRect({0.f, 0.f, size.width, size.height}); // its clip
    const size_t first = holes.size();
    for (size_t i = 0; i < pages_->getMonthCount(); ++i)
        if (MonthView* month = pages_->getMonth(i); month && month->isVisible())
            month->addOpaqueRects(holes);
    for (size_t i = first; i < holes.size(); ++i)
        holes[i] = holes[i].intersection(shown);
}

void DailyScene::buildPages(size_t page) {
    std::vector<DailyPack*> packs;
    for (const auto& pack : PackStore::shared().getPacks(PuzzlePack::kDaily))
        if (pack->year > 0)
            packs.push_back(pack.get());
    if (packs.empty()) {
        refresh();
        return;
    }
    if (offline_) {
        offline_->removeFromParent();
        offline_ = nullptr;
        offlineText_ = nullptr;
        loadingDots_ = nullptr;
        retry_ = nullptr;
    }
    const size_t start = startPage(page);
    pages_ = MonthPageView::create(packs);
    pages_->setAnchorPoint({0.5f, 0.f});
    pages_->setPosition(getCenter().x, pagesY_);
    pages_->setSelectionChangedCallback([this] { refresh(); });
    pages_->setPageTurnedCallback([this] { refresh(); });
    addChild(pages_, kZPages);
    pages_->showPage(start);
    refresh();
}

void DailyScene::buildOfflinePage() {
    const float width = MonthView::kWidth - 40.f;
    const float height = MonthView::kHeight;
    offline_ = eng::Scale9Sprite::createWithSpriteFrameName("daily/page_bg.png", eng::Rect(40, 40, 20, 20));
    if (!offline_)
        offline_ = eng::Node::create();
    offline_->setContentSize({width, height});
    offline_->setAnchorPoint({0.5f, 0.f});
    offline_->setPosition(getCenter().x, pagesY_);
    addChild(offline_, kZPages);

    if (auto* picture = eng::Sprite::createWithSpriteFrameName("empty/offline.png")) {
        picture->setPosition(width / 2, height - 170.f);
        offline_->addChild(picture);
    }
    auto* text = eng::Label::createWithTTF(L_STR(kOfflineText), defaultFontName(), 32.f, {width - 120.f, 0.f},
                                           eng::TextHAlignment::kCenter);
    text->setTextColor(eng::Color4B::fromArgb(kOfflineTextColor));
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(width / 2, height / 2 - 40.f);
    offline_->addChild(text);
    offlineText_ = text;

    loadingDots_ = LoadingView::create();
    if (loadingDots_) {
        // Its word is white for dark screens: it takes the message's colour on the white page.
        const eng::Color4B tint = eng::Color4B::fromArgb(kOfflineTextColor);
        for (const auto& child : loadingDots_->getChildren()) {
            bool dot = false;
            for (int i = 0; i < LoadingView::kDotCount; ++i)
                dot = dot || child.get() == loadingDots_->getDot(i);
            if (!dot)
                child->setColor(eng::Color3B(tint.r, tint.g, tint.b));
        }
        loadingDots_->setPosition(width / 2, height / 2 - 40.f);
        offline_->addChild(loadingDots_);
    }

    retry_ = KPQButton::create();
    retry_->setBackground("btn/bg_blue.png", eng::Rect(30, 30, 4, 4));
    retry_->setText(L_STR(kRetryText), 40.f, eng::Color4B(255, 255, 255, 255));
    retry_->enableBold();
    retry_->setContentSize({360.f, 106.f});
    retry_->setPosition(width / 2, 100.f);
    retry_->setCallBack([this](KPQButton*) { retry(); });
    offline_->addChild(retry_);
    showAsking(false);
}

void DailyScene::showAsking(bool asking) {
    asking_ = asking;
    if (!offline_)
        return;
    offlineText_->setVisible(!asking);
    if (loadingDots_)
        loadingDots_->setVisible(asking);
    retry_->setVisible(!asking);
}

void DailyScene::askForArchive() {
    showAsking(true);
    eng::RefPtr<DailyScene> self(this);
    PackStore::shared().loadPacks(PuzzlePack::kDaily, [self](const auto&) {
        if (self->pages_)
            return;
        self->buildPages(self->wantedPage_);
        if (!self->pages_)
            self->showAsking(false);
    });
}

void DailyScene::retry() {
    if (pages_ || asking_)
        return;
    Sounds::playEffect(Sounds::kClick);
    askForArchive();
}

size_t DailyScene::startPage(size_t saved) const {
    std::vector<DailyPack*> packs;
    for (const auto& pack : PackStore::shared().getPacks(PuzzlePack::kDaily))
        if (pack->year > 0)
            packs.push_back(pack.get());
    if (saved < packs.size())
        return saved;
    // Pages run oldest first; the archive newest first.
    for (size_t i = 0; i < packs.size(); ++i)
        if (packs[i]->hasNewFinished())
            return packs.size() - 1 - i;
    return packs.empty() ? 0 : packs.size() - 1;
}

void DailyScene::onEnter() {
    Scene::onEnter();
    nimbo::onScreenView("daily");
}

LevelData* DailyScene::getSelectedLevel() const {
    return pages_ ? pages_->getSelectedLevel() : nullptr;
}

void DailyScene::refresh() {
    MonthView* month = pages_ ? pages_->getCurrentMonth() : nullptr;
    gold_ = month && month->getPack()->isAllDone();
    if (cup_)
        cup_->setSpriteFrame(gold_ ? "daily/cup_gold.png" : "daily/cup_gray.png");
    prev_->setVisible(pages_ && pages_->canScrollToPrev());
    next_->setVisible(pages_ && pages_->canScrollToNext());

    // Without months, or on a month without levels (not had yet), there is nothing to play.
    LevelData* level = getSelectedLevel();
    play_->setVisible(level != nullptr);
    const bool finished = level && level->isFinished();
    play_->setText(L_STR(finished ? 217 : 221));
    play_->setIcon(level && !finished && level->isLocked() ? "ic_ad_film.png" : "");
    play_->forceLayout();
}

void DailyScene::play() {
    LevelData* level = getSelectedLevel();
    if (!level)
        return;
    Sounds::playEffect(Sounds::kClick);
    if (!level->isLocked()) {
        openLevel(level);
        return;
    }
    // The video unlocks and opens it; the picture loads meanwhile.
    AdManager::getInstance().unlockLevel(level);
    eng::RefPtr<LevelData> keep(level);
    level->loadData([keep](bool) {});
}

SceneState* DailyScene::getState() {
    return DailySceneState::create(pages_ ? pages_->getCurrentPageIndex() : kNoPage);
}

} // namespace game
