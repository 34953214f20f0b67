// The daily calendar drawn on the GL backend: solved days play their pictures in their cells, a month all
// done shows the gold cup and then its reward, the invitation's light shows on its white panel, and a first
// run without the archive shows a page that says so, in English and in Chinese. With TESSALY_SHOT_DIR set,
// every checked screen is also written there as "daily-NAME.png" to look at.
#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/base/Calendar.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/daily/DailyDialog.h"
#include "game/daily/DailyRewardDialog.h"
#include "game/daily/DailyScene.h"
#include "game/daily/InkSprite.h"
#include "game/daily/DayView.h"
#include "game/daily/MonthPageView.h"
#include "game/daily/MonthView.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/PackStore.h"
#include "game/library/StateManager.h"
#include "game/model/LevelDataInternal.h"
#include "game/play/GameOverLayer.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelThumb.h"
#include "game/ui/RayLight.h"
#include "game/ui/SceneStack.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/PuzzleLevels.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

std::string monthReply(int base, int count) {
    std::string text = R"({"levels": [)";
    for (int day = count; day >= 1; --day)
        text += "{\"id\": " + std::to_string(base + day) + (day > 1 ? "}, " : "}");
    return text + "]}";
}

// Gold of the finished month's cup, its face.
const eng::Color4B kGold{0xFF, 0xC6, 0x2E, 0xFF};

class DailyRender : public testsupport::ShellSceneFixture {
protected:
    static std::string gamePath(const std::string& name) {
        return eng::FileUtils::getInstance().getWritablePath() + name;
    }
    void SetUp() override {
        ShellSceneFixture::SetUp();
        gl_ = OffscreenGL::open(kWidth, kHeight);
        ASSERT_TRUE(gl_);
        PackStore::unload();
        LevelManager::unload();
        auto& frames = eng::SpriteFrameCache::getInstance();
        for (const char* sheet :
             {"res/v2.plist", "res/shop.plist", "res/home.plist", "res/done.plist", "res/gallery.plist", "res/pet2.plist"})
            ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet)) << sheet;
        DailyScene::loadSheet();
        eng::Clock::setNow(double(localTime(2026, 12, 23, 12)));
        app->runScene(eng::Scene::create());
        app->tick();
    }
    void TearDown() override {
        eng::MainThreadQueue::shared().setDrainBudget({});
        scene_ = nullptr;
        finishRequests();
        SceneStack::clear();
        PackStore::unload();
        LevelManager::unload();
        Settings::setLang(-1);
        ShellSceneFixture::TearDown();
    }
    void writeArchive() {
        auto& files = eng::FileUtils::getInstance();
        ASSERT_TRUE(files.writeText(
            gamePath("dailya.json"),
            R"({"archives": [{"month": "2026-12", "count": 23}, {"month": "2026-11", "count": 30}]})"));
        ASSERT_TRUE(files.writeText(gamePath("2026-12"), monthReply(261200, 23)));
        ASSERT_TRUE(files.writeText(gamePath("2026-11"), monthReply(261100, 30)));
    }
    DailyPack* pack(size_t index) { return PackStore::shared().getPacks(PuzzlePack::kDaily).at(index).get(); }
    // Every level of the month gets a two-frame picture: a red and blue block whose colours swap.
    void attachPictures(DailyPack* month) {
        auto block = [](int x0, uint8_t first, uint8_t then) {
            testsupport::TestPiece piece;
            for (int y = 0; y < 4; ++y)
                for (int x = x0; x < x0 + 4; ++x)
                    piece.push_back({x, y, {first, then}});
            return piece;
        };
        eng::RefPtr<LevelData> picture(testsupport::makeLevel({block(0, 3, 5), block(4, 5, 3)}, 0.25f));
        ASSERT_NE(month->getLevelAtDay(1), nullptr);
        for (int day = 1; LevelData* level = month->getLevelAtDay(day); ++day) {
            level->data = LevelDataInternal::create();
            level->data->shapes = picture->data->shapes;
            level->data->speed = picture->data->speed;
        }
    }
    static void finish(LevelData* level) { StateManager::getInstance().setFinished(level, 42.f, false); }
    DailyScene* open() {
        scene_ = DailyScene::create();
        app->runScene(scene_.get());
        app->advance(0.5);
        return scene_.get();
    }
    // Lets the requests of the screens (to a closed port) fail and their answers arrive.
    static void finishRequests() {
        do {
            eng::BackgroundWork::waitForAll();
        } while (eng::MainThreadQueue::shared().drain() > 0);
    }
    eng::Image shoot(const std::string& name) {
        eng::Image image = OffscreenGL::renderScreen(*gl_, *app->runningScene(), kWidth, kHeight);
        OffscreenGL::keepShot(image, "daily-" + name);
        return image;
    }
    // The pixels of a node's box that match.
    static int countIn(const eng::Image& frame, const eng::Node* node,
                       const std::function<bool(eng::Color4B)>& match) {
        const eng::Vec2 low = node->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 high =
            node->convertToWorldSpace({node->getContentSize().width, node->getContentSize().height});
        int count = 0;
        for (int y = std::max(0, int(low.y)); y < std::min(kHeight, int(high.y)); ++y)
            for (int x = std::max(0, int(low.x)); x < std::min(kWidth, int(high.x)); ++x)
                count += match(OffscreenGL::pixelAt(frame, x, y)) ? 1 : 0;
        return count;
    }
    // The pixels of a node's box that differ between two frames.
    static int changedIn(const eng::Image& a, const eng::Image& b, const eng::Node* node) {
        const eng::Vec2 low = node->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 high =
            node->convertToWorldSpace({node->getContentSize().width, node->getContentSize().height});
        int count = 0;
        for (int y = int(low.y); y < int(high.y); ++y)
            for (int x = int(low.x); x < int(high.x); ++x)
                count +=
                    !testsupport::nearColor(OffscreenGL::pixelAt(a, x, y), OffscreenGL::pixelAt(b, x, y), 8);
        return count;
    }
    static bool white(eng::Color4B c) { return c.r > 240 && c.g > 240 && c.b > 240; }
    // A warm orange-yellow, as the invitation's light shows over white.
    static bool warm(eng::Color4B c) {
        return c.r > 235 && c.g > 180 && c.g < 240 && c.b < 215 && c.r - c.b > 40;
    }
    static bool dark(eng::Color4B c) { return c.r < 130 && c.g < 140 && c.b < 160; }

    eng::Application* gl_ = nullptr;
    eng::RefPtr<DailyScene> scene_;
};

} // namespace

TEST_F(DailyRender, SolvedDaysPlayTheirPicturesInTheirCells) {
    writeArchive();
    DailyPack* december = pack(0);
    attachPictures(december);
    for (int day : {5, 12, 18})
        finish(december->getLevelAtDay(day));
    DailyScene* scene = open();
    MonthView* month = scene->getPages()->getCurrentMonth();
    ASSERT_NE(month, nullptr);
    DayView* solved = month->getDayView(12);
    ASSERT_NE(solved->getThumb(), nullptr);
    eng::Image first = shoot("calendar");
    app->advance(0.3);
    eng::Image second = shoot("calendar-later");

    // The picture fills most of its cell and moves on between the frames; a number's cell stays still.
    const int cell = int(DayView::SIZE * DayView::SIZE);
    EXPECT_GT(countIn(first, solved, [](eng::Color4B c) { return !white(c); }), cell / 3)
        << "the picture shows";
    EXPECT_GT(changedIn(first, second, solved), cell / 4) << "the picture plays its frames";
    EXPECT_EQ(changedIn(first, second, month->getDayView(11)), 0);
    EXPECT_GT(countIn(first, month->getDayView(11), dark), 40) << "day 11's number";
    EXPECT_FALSE(scene->isCupGold());
    EXPECT_EQ(
        countIn(first, scene->getCup(), [](eng::Color4B c) { return testsupport::nearColor(c, kGold, 12); }),
        0);
}

TEST_F(DailyRender, AMonthAllDoneShowsTheGoldCupAndThenItsReward) {
    writeArchive();
    DailyPack* november = pack(1);
    attachPictures(november);
    for (int day = 1; day <= 30; ++day)
        finish(november->getLevelAtDay(day));
    DailyScene* scene = open();
    ASSERT_TRUE(scene->isCupGold());
    app->advance(0.5);
    eng::Image cup = shoot("gold-cup");
    const int gold =
        countIn(cup, scene->getCup(), [](eng::Color4B c) { return testsupport::nearColor(c, kGold, 12); });
    EXPECT_GT(gold, 3000) << "the cup is gold";

    app->advance(1.5);
    DailyRewardDialog* dialog = nullptr;
    for (const auto& child : app->runningScene()->getChildren())
        if (auto* found = dynamic_cast<DailyRewardDialog*>(child.get()))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    eng::RefPtr<DailyRewardDialog> keep(dialog);
    app->advance(0.5);
    eng::Image reward = shoot("reward");
    EXPECT_GT(countIn(reward, dialog->getButton(), white), 300) << "the button's white title";
    EXPECT_GT(countIn(reward, dialog->getContent(),
                      [](eng::Color4B c) { return testsupport::nearColor(c, kGold, 12); }),
              3000)
        << "the golden reward cup";
}

TEST_F(DailyRender, TheInvitationsLightShowsOnItsWhitePanel) {
    writeArchive();
    eng::RefPtr<DailyDialog> dialog(DailyDialog::show());
    ASSERT_TRUE(dialog);
    app->advance(0.6);
    eng::Image shown = shoot("invitation");
    EXPECT_GT(countIn(shown, dialog->getContent(), warm), 4000) << "the light behind the calendar";
    EXPECT_GT(countIn(shown, dialog->getPlayButton(), dark), 200) << "the button's dark title";
}

TEST_F(DailyRender, AFirstRunWithoutTheArchiveSaysSoInEitherLanguage) {
    for (int lang : {kLanguageEnglish, kLanguageChinese}) {
        const std::string name = lang == kLanguageChinese ? "offline-zh" : "offline-en";
        SCOPED_TRACE(name);
        Settings::setLang(lang);
        PackStore::unload();
        LevelManager::unload();
        // The archive's failure is held back until the asking page is shot.
        eng::MainThreadQueue::shared().setDrainBudget([] { return size_t(0); });
        DailyScene* scene = open();
        ASSERT_EQ(scene->getPages(), nullptr);
        ASSERT_NE(scene->getOfflinePage(), nullptr);
        EXPECT_TRUE(scene->isLoadingArchive());
        eng::Image asking = shoot(name + "-asking");
        eng::MainThreadQueue::shared().setDrainBudget({});
        finishRequests();
        app->advance(0.2);
        EXPECT_FALSE(scene->isLoadingArchive());
        eng::Image shown = shoot(name);
        eng::Node* page = scene->getOfflinePage();
        EXPECT_GT(countIn(shown, page, white), 100000) << "the white page";
        EXPECT_GT(countIn(shown, page, dark), 800) << "the message";
        EXPECT_GT(countIn(shown, scene->getRetryButton(), white), 300) << "the retry button's title";
        EXPECT_GT(changedIn(asking, shown, page), 800) << "the dots give way to the message";
        EXPECT_FALSE(scene->getPlayButton()->isVisible());
        SceneStack::clear();
        scene_ = nullptr;
    }
}

// The backdrop leaves out the month cards' white bodies, whose centres draw without blending, and the frame
// skips its clear: the same pixels as the whole backdrop under cards drawn blended over a cleared frame, at
// rest, while a month slides in, and with the pages off the pixel grid.
TEST_F(DailyRender, TheBackdropLeftOutUnderTheCardsGivesTheSamePixels) {
    writeArchive();
    DailyScene* scene = open();
    MonthPageView* pages = scene->getPages();
    HoledBackdrop* backdrop = scene->getBackdrop();
    ASSERT_TRUE(pages && backdrop);
    const HoledBackdrop::HoleFinder finder = backdrop->getHoleFinder();
    eng::Renderer& renderer = gl_->renderer();
    renderer.setPixelCountingEnabled(true);
    auto frameStats = [&] {
        OffscreenGL::render(*gl_, *app->runningScene());
        return renderer.lastFrameStats();
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"a month sliding in",
         [&] {
             pages->scrollToPrev();
             app->advance(0.1);
         }},
        {"off the pixel grid",
         [&] {
             app->advance(1.0);
             pages->setPositionX(pages->getPositionX() + 0.4f);
         }},
        {"the cup and the play button off the pixel grid",
         [&] {
             scene->getCup()->setPosition(scene->getCup()->getPosition() + eng::Vec2(0.3f, 0.45f));
             scene->getPlayButton()->setPosition(scene->getPlayButton()->getPosition() + eng::Vec2(0.7f, 0.2f));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const eng::FrameStats stats = frameStats();
        const eng::Image frame = shoot(std::string("backdrop-") + c.what);
        EXPECT_FALSE(backdrop->holes().empty());
        backdrop->setHoleFinder({});
        scene->getCup()->setDrawsPieces(false);
        renderer.setOpaqueDrawsUnblended(false);
        const eng::FrameStats wholeStats = frameStats();
        const eng::Image whole = OffscreenGL::renderScreen(*gl_, *app->runningScene(), kWidth, kHeight);
        renderer.setOpaqueDrawsUnblended(true);
        backdrop->setHoleFinder(finder);
        scene->getCup()->setDrawsPieces(true);
        ASSERT_EQ(frame.pixels().size(), whole.pixels().size());
        size_t differing = 0;
        for (size_t i = 0; i < frame.pixels().size(); ++i)
            differing += frame.pixels()[i] != whole.pixels()[i];
        EXPECT_EQ(differing, 0u);
        EXPECT_LT(stats.screensCovered, wholeStats.screensCovered - 0.3);
        EXPECT_LT(stats.screensBlended, wholeStats.screensBlended - 0.3);
        EXPECT_EQ(stats.clears, 0);
        EXPECT_EQ(wholeStats.clears, 1);
    }
    renderer.setPixelCountingEnabled(false);
}

// The trophy's, the invitation's and the result screen's lights draw only the star around their rays: within one step per channel
// of the whole quad (the star's texture coordinates are interpolated from other corners, which may round a
// sample differently), turned to any angle, off the pixel grid and over a light and a dark ground, while
// covering well under two thirds of the quad.
// An opaque block drawn over the light's middle (as the cup is) is left out of the star, cut along its
// edges, with the same pixels around it.
TEST_F(DailyRender, TheLightsStarGivesTheWholeQuadsPixels) {
    eng::Renderer& renderer = gl_->renderer();
    renderer.setPixelCountingEnabled(true);
    const struct {
        const char* frame;
        RayLight::Shape shape;
    } lights[] = {{"daily/light.png", RayLight::Shape{}},
                  {"daily/light_warm.png", RayLight::Shape{}},
                  {"done/light.png", GameOverLayer::kLightShape}};
    for (const auto& [frame, shape] : lights) {
        for (const eng::Color4B ground : {eng::Color4B(0xE8, 0xF1, 0xFF, 0xFF), eng::Color4B(40, 44, 60, 0xFF)}) {
            eng::RefPtr<eng::Scene> scene(eng::Scene::create());
            scene->addChild(eng::LayerColor::create(ground));
            eng::RefPtr<eng::Sprite> whole(eng::Sprite::createWithSpriteFrameName(frame));
            eng::RefPtr<RayLight> star(RayLight::create(frame, shape));
            ASSERT_TRUE(whole && star);
            ASSERT_FALSE(star->starPoints().empty());
            for (eng::Sprite* light : {whole.get(), static_cast<eng::Sprite*>(star.get())}) {
                light->setScale(400.f / light->getContentSize().width); // a 400 x 400 quad
                scene->addChild(light);
            }
            // The block, off centre and off the pixel grid, drawn after both lights.
            const eng::Size blockSize{121.5f, 97.25f};
            eng::LayerColor* block = eng::LayerColor::create(eng::Color4B(200, 120, 40, 255), blockSize.width, blockSize.height);
            scene->addChild(block);
            star->setCoverFinder([&](std::vector<eng::Rect>& covers) {
                const eng::Vec2 at = block->getPosition();
                covers.push_back({at.x + 2.f, at.y + 2.f, blockSize.width - 4.f, blockSize.height - 4.f});
            });
            const struct {
                float angle;
                eng::Vec2 at;
            } cases[] = {{0.f, {375.f, 667.f}},    {7.4f, {375.f, 667.f}},     {15.f, {375.3f, 667.6f}},
                         {22.5f, {300.f, 900.f}},  {44.f, {375.5f, 667.5f}},   {90.f, {440.25f, 300.75f}},
                         {133.7f, {375.f, 667.f}}, {301.1f, {330.f, 1000.f}}};
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(frame) + " at " + std::to_string(c.angle));
                for (eng::Sprite* light : {whole.get(), static_cast<eng::Sprite*>(star.get())}) {
                    light->setRotation(c.angle);
                    light->setPosition(c.at);
                }
                block->setPosition(c.at + eng::Vec2(-70.3f, -20.6f));
                star->setVisible(false);
                whole->setVisible(true);
                OffscreenGL::render(*gl_, *scene);
                const double wholeCovered = renderer.lastFrameStats().screensCovered;
                const eng::Image expected = OffscreenGL::renderScreen(*gl_, *scene, kWidth, kHeight);
                whole->setVisible(false);
                star->setVisible(true);
                OffscreenGL::render(*gl_, *scene);
                const double starCovered = renderer.lastFrameStats().screensCovered;
                const eng::Image drawn = OffscreenGL::renderScreen(*gl_, *scene, kWidth, kHeight);
                ASSERT_EQ(drawn.pixels().size(), expected.pixels().size());
                int worst = 0;
                size_t differing = 0, lit = 0;
                for (size_t i = 0; i < drawn.pixels().size(); ++i) {
                    worst = std::max(worst, std::abs(int(drawn.pixels()[i]) - int(expected.pixels()[i])));
                    differing += drawn.pixels()[i] != expected.pixels()[i];
                }
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        lit += !testsupport::nearColor(OffscreenGL::pixelAt(expected, x, y), ground, 2);
                EXPECT_LE(worst, 1) << differing << " bytes differ";
                EXPECT_GT(lit, 40000u) << "the rays show";
                // The ground is the whole screen and the block lies on it; the quad is 400 x 400, and the
                // block hides well over a tenth of the star (the renderer leaves it out of the whole quad
                // only while that stands upright).
                const double quad = 400.0 * 400.0 / (kWidth * kHeight);
                const double blockArea = blockSize.width * blockSize.height / (kWidth * kHeight);
                EXPECT_LT(starCovered - 1.0 - blockArea, 0.62 * quad - 0.4 * blockArea);
                EXPECT_GT(wholeCovered - 1.0, 0.92 * quad);
            }
        }
    }
    renderer.setPixelCountingEnabled(false);
}
