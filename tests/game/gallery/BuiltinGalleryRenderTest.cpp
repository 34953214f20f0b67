// The built-in gallery drawn at the default screen and at a narrow one: finished cards show their
// colours, shut sections their locks. With TESSALY_SHOT_DIR set the frames are also written there as
// PNG files for a look.
#include "game/gallery/BuiltinGallery.h"

#include "game/gallery/BuiltinGalleryView.h"
#include "game/gallery/BuiltinLevelRow.h"
#include "game/gallery/LevelWidget2.h"
#include "game/ui/HoledBackdrop.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/storage/DbHelper.h"

#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessApp.h"

#include "game/gallery/UnlockScene.h"
#include "game/online/FriendManager.h"
#include "game/online/User.h"
#include "game/social/FriendContent.h"
#include "game/social/UserProfileScene.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>

using namespace game;
using nlohmann::json;
using testsupport::OffscreenGL;

namespace {

// Gives each test a built-in archive of 60 levels and a way to turn a live scene into pixels. A
// headless app of the wanted screen size runs the scene through time, then an offscreen GL context
// draws it and the tests compare single pixels or whole frames. Level and player managers are
// shared by the whole process, so they are reset on both sides of a test.
struct BuiltinGalleryRender : testsupport::GameServerFixture {
    void SetUp() override {
        GameServerFixture::SetUp();
        searchPaths_.use();
        // Levels and database left by an earlier test are let go before the player's state is
        // read, so no old finish marks carry over.
        LevelManager::unload();
        DbHelper::close();
        StateManager::getInstance().loadLocalUserData();
        json index = json::array();
        // Index i holds id i + 1, in the list as in the archive, where the id written as text
        // names the entry.
        for (int i = 0; i < 60; ++i) {
            index.push_back({{"id", 1 + i}, {"name", "Level " + std::to_string(i + 1)}});
            // A small house of three colours.
            host_.setZipEntry(
                "builtin.dat", std::to_string(1 + i),
                json::to_msgpack(json{{"shapes",
                                       {{{3, 1, 15}, {4, 1, 15}, {5, 1, 15}, {3, 2, 15}, {5, 2, 15}},
                                        {{4, 2, 4}, {3, 3, 10}, {4, 3, 10}, {5, 3, 10}, {4, 4, 10}}}}}));
        }
        // The index must list the same ids as the entries above, because a level's cells are found
        // by its id.
        host_.setZipEntry("builtin.dat", "index", json::to_msgpack(index));
    }
    // The player's state is read once more at the very end, because the manager holding it
    // outlives this fixture and would show its finish marks to later tests.
    void TearDown() override {
        LevelManager::unload();
        DbHelper::close();
        finishRequests();
        GameServerFixture::TearDown();
        StateManager::getInstance().loadLocalUserData();
    }
    // Draws a screen made by `make` after `seconds`, and saves it when asked.
    eng::Image drawScene(float width, float height, const char* name,
                         const std::function<eng::Scene*()>& make, double seconds) {
        // The app's size decides the layout; the 256 x 256 context only does the drawing.
        eng::HeadlessApp app({width, height});
        eng::Application* gl = OffscreenGL::open(256, 256);
        // ASSERT needs a function returning void, so a failure is noted with EXPECT and an empty
        // image returned, which the caller's width check then stops on.
        EXPECT_TRUE(gl);
        if (!gl)
            return eng::Image();
        for (const char* sheet : {"res/v2.plist", "res/gallery.plist"})
            EXPECT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
        eng::RefPtr<eng::Scene> scene(make());
        app.runScene(scene.get());
        // Small steps with the requests finished after each let a reply change the scene, and let
        // whatever that change asks for be answered in a later step. 0.6 seconds give six steps;
        // 1.0 gives eleven, because ten added tenths come out just below 1.
        for (double t = 0; t < seconds; t += 0.1) {
            app.advance(0.1);
            finishRequests();
        }
        eng::Image frame = OffscreenGL::renderScreen(*gl, *scene, int(width), int(height));
        if (const char* dir = std::getenv("TESSALY_SHOT_DIR"))
            frame.save(std::string(dir) + "/" + name, eng::Image::Format::kPNG);
        return frame;
    }
    // Does for the built-in gallery what drawScene does for other screens, but waits for
    // background tasks instead of server requests and scrolls to section 1 before drawing.
    eng::Image draw(float width, float height, const char* name) {
        eng::HeadlessApp app({width, height});
        eng::Application* gl = OffscreenGL::open(256, 256);
        EXPECT_TRUE(gl);
        if (!gl)
            return eng::Image();
        for (const char* sheet : {"res/v2.plist", "res/gallery.plist"})
            EXPECT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
        BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
        // Finishing levels 1 to 8 completes the first section of six and leaves two finished cards
        // in the next, with level 9 open but unplayed. The pixel checks depend on exactly this
        // mix.
        for (int i = 0; i < 8; ++i)
            StateManager::getInstance().setFinished(builtin->getLevels()[size_t(i)].get(), 20.f + i, false);
        builtin->clearLastFinish();
        eng::RefPtr<BuiltinGallery> gallery(BuiltinGallery::create());
        app.runScene(gallery.get());
        app.advance(0.5); // pictures loaded in the background
        // The first advance starts the loads and this waits for them; the advance that follows
        // gives the app frames in which to take the pictures over.
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        app.advance(0.2);
        // Item 0 of a section is its header, so section 1's header lands at the top of the screen.
        gallery->getView()->jumpToItem(1, 0);
        app.advance(0.1);
        eng::Image frame = OffscreenGL::renderScreen(*gl, *gallery, int(width), int(height));
        if (const char* dir = std::getenv("TESSALY_SHOT_DIR"))
            frame.save(std::string(dir) + "/" + name, eng::Image::Format::kPNG);
        return frame;
    }

    // Members are destroyed after TearDown and in reverse order, so both are still there while the
    // managers are unloaded, and the search paths go last.
    testsupport::SavedSearchPaths searchPaths_;
    testsupport::RecordingHost host_;
};

TEST_F(BuiltinGalleryRender, CardsAtTheDefaultAndANarrowScreen) {
    for (auto [width, height, name] : {std::tuple{750.f, 1334.f, "gallery-default.png"},
                                       std::tuple{750.f, 1700.f, "gallery-narrow.png"}}) {
        SCOPED_TRACE(name);
        eng::Image frame = draw(width, height, name);
        // Stops before any pixel is read from the empty image that draw returns on failure.
        ASSERT_GT(frame.width(), 0);
        // Section 1's header row is at the top: the ribbon's blue beside its text.
        const float headerY = height - 118.f / 2;
        // Pixel heights count from the bottom. On the 1334 high screen the middle of the 118 high
        // header is at 1334 - 59 = 1275.
        EXPECT_TRUE(
            testsupport::nearColor(OffscreenGL::pixelAt(frame, int(width / 2) - 100, int(headerY) - 10),
                                   eng::Color4B::fromArgb(0xFF5C9EFF), 12));
        // The first card of section 1 (level 7, finished) is mint or the like: not the backdrop.
        const int cardY = int(headerY - 118.f / 2 - 362.f / 2);
        // From the header's middle at 1275, half a header (59) and half a card row (181) lead down
        // to 1035. The x is 375 - 175 - 140 = 60. Level 9 is sampled at the same x one row of 362
        // lower, at 673, since a row holds two cards.
        EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(frame, int(width / 2) - 175 - 140, cardY),
                                           eng::Color4B::fromArgb(0xFFA8E8C8), 12));
        // The ninth level, open and unfinished: the white card of an unplayed level.
        EXPECT_TRUE(
            testsupport::nearColor(OffscreenGL::pixelAt(frame, int(width / 2) - 175 - 140, cardY - 362),
                                   eng::Color4B::fromArgb(0xFFF7F9FD), 12));
    }
}

// The screen in 256-pixel tiles, each drawn after a magenta frame so that a clear skipped over a hole
// shows; `leavesOut` false draws the backdrop whole and every draw blended over a cleared frame (the
// drawing before the backdrop left the cards out). Adds the clears of the tiles inside the screen and
// the covered screens of all.
eng::Image drawTiles(eng::Application& gl, eng::Node& root, int width, int height, bool leavesOut, HoledBackdrop& backdrop,
                     int& clears, double& covered) {
    constexpr int kTile = 256;
    // Collects the tiles into one picture, top line first.
    std::vector<uint8_t> screen(size_t(width) * size_t(height) * 4, 0);
    eng::Renderer& renderer = gl.renderer();
    // Counting is switched on only for this measurement and off again at the end.
    renderer.setPixelCountingEnabled(true);
    renderer.setOpaqueDrawsUnblended(leavesOut);
    backdrop.setLeavesOut(leavesOut);
    for (int tileY = 0; tileY < height; tileY += kTile)
        for (int tileX = 0; tileX < width; tileX += kTile) {
            renderer.setClearColor({1.f, 0.f, 1.f, 1.f});
            renderer.beginFrame();
            renderer.endFrame();
            // The real frame clears to black, not magenta. If its clear is skipped although
            // something leaves a hole, the hole stays magenta, while the pass that does clear
            // shows black there, and the comparison finds the difference.
            renderer.setClearColor({0.f, 0.f, 0.f, 1.f});
            renderer.beginFrame();
            // Shifts the tile's lower left corner to the origin. The scene itself hasn't changed
            // between tiles, so the flag is needed to make the nodes work out their transforms
            // again for the new offset.
            root.visit(renderer, eng::AffineTransform::translation(float(-tileX), float(-tileY)),
                       eng::Node::kFlagTransformDirty);
            renderer.endFrame();
            // At 750 x 1334 there are 3 x 6 tiles, of which 2 x 5 lie wholly inside and count
            // here.
            if (tileX + kTile <= width && tileY + kTile <= height) // a tile reaching off the screen clears
                clears += renderer.lastFrameStats().clears;
            covered += renderer.lastFrameStats().screensCovered;
            std::vector<uint8_t> tile;
            if (!renderer.backend().readPixels(0, 0, 0, kTile, kTile, tile) || tile.size() < size_t(kTile) * kTile * 4) {
                ADD_FAILURE() << "the tile at (" << tileX << ", " << tileY << ") could not be read back";
                return eng::Image();
            }
            // The last column of a 750 wide screen starts at 512 and has only 238 pixels to keep.
            const size_t columns = size_t(std::min(kTile, width - tileX));
            for (int row = 0; row < kTile; ++row) {
                const int fromBottom = tileY + kTile - 1 - row;
                if (fromBottom < height)
                    std::copy_n(&tile[size_t(row) * kTile * 4], columns * 4,
                                &screen[(size_t(height - 1 - fromBottom) * size_t(width) + size_t(tileX)) * 4]);
            }
        }
    // The renderer and the backdrop are shared with whatever is drawn next, so their usual
    // settings are put back.
    renderer.setOpaqueDrawsUnblended(true);
    renderer.setPixelCountingEnabled(false);
    backdrop.setLeavesOut(true);
    return eng::Image(width, height, std::move(screen));
}

TEST_F(BuiltinGalleryRender, TheBackdropLeftOutUnderTheCardsGivesTheSamePixels) {
    constexpr int kWidth = 750, kHeight = 1334;
    eng::HeadlessApp app({float(kWidth), float(kHeight)});
    eng::Application* gl = OffscreenGL::open(256, 256);
    ASSERT_TRUE(gl);
    for (const char* sheet : {"res/v2.plist", "res/gallery.plist"})
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
    BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
    for (int i = 0; i < 8; ++i) // thumbnails and coloured cards beside white ones and locks
        StateManager::getInstance().setFinished(builtin->getLevels()[size_t(i)].get(), 20.f + i, false);
    builtin->clearLastFinish();
    eng::RefPtr<BuiltinGallery> gallery(BuiltinGallery::create());
    ASSERT_TRUE(gallery && gallery->getBackdrop());
    app.runScene(gallery.get());
    app.advance(0.5);
    eng::AsyncTaskPool::getInstance().waitUntilIdle();
    app.advance(0.2);
    BuiltinGalleryView* view = gallery->getView();
    // Set by the third case and used again by the fourth, so those two must run in this order.
    LevelWidget2* pressed = nullptr;
    // Each change builds on the one before: the fractional scroll of the second case still holds
    // while the card shrinks and fades.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the list's top", [&] { view->jumpToItem(0, 0); }},
        {"a fractional offset, cards cut by the screen's edges",
         [&] {
             view->jumpToItem(1, 0);
             const eng::Vec2 at = view->getInnerContainerPosition();
             view->jumpToInnerContainerPosition({at.x, at.y + 137.37f});
         }},
        {"a card pressed smaller, off the pixel grid",
         [&] {
             // Item 0 is the section's header, so item 1 is its first row of cards. A failed
             // assert here leaves only the lambda.
             auto* row = dynamic_cast<BuiltinLevelRow*>(view->getCellAt(1, 1));
             ASSERT_TRUE(row);
             pressed = row->getCard(0);
             pressed->setScale(0.937f);
         }},
        {"a card fading",
         [&] {
             // The size is restored so that this case is about fading alone. Cascading passes the
             // opacity on to the card's children. At 140 of 255 the face lets the backdrop
             // through, so the backdrop has to be drawn beneath it.
             pressed->setScale(1.f);
             pressed->setCascadeOpacityEnabled(true);
             pressed->setOpacity(140);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Lets the change take effect once. No time passes between the two passes below, so both
        // draw the same state.
        app.advance(0.05);
        int clearsBefore = 0, clearsAfter = 0;
        double coveredBefore = 0.0, coveredAfter = 0.0;
        // The reference pass: backdrop whole, every draw blended. The second pass leaves out what
        // the cards hide and must match it.
        const eng::Image before =
            drawTiles(*gl, *gallery, kWidth, kHeight, false, *gallery->getBackdrop(), clearsBefore, coveredBefore);
        const eng::Image after =
            drawTiles(*gl, *gallery, kWidth, kHeight, true, *gallery->getBackdrop(), clearsAfter, coveredAfter);
        ASSERT_GT(before.width(), 0);
        ASSERT_EQ(before.pixels().size(), after.pixels().size());
        // Counts differing colour bytes, not pixels, and allows none, so even a rounding step at a
        // scaled card's edge would fail.
        size_t differing = 0;
        for (size_t i = 0; i < before.pixels().size(); ++i)
            differing += before.pixels()[i] != after.pixels()[i];
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(clearsAfter, 0); // the backdrop with the faces covers every tile inside the screen
        EXPECT_GT(clearsBefore, 0);
        // Equal pixels alone would also pass if nothing were left out; the drop by more than 0.5
        // over all 18 tiles shows that less was really drawn.
        EXPECT_LT(coveredAfter, coveredBefore - 0.5) << coveredBefore << " " << coveredAfter;
        // The comma joins both saves under the one condition. Each case writes the same two names,
        // so the files show the last one.
        if (const char* dir = std::getenv("TESSALY_SHOT_DIR"))
            after.save(std::string(dir) + "/gallery-left-out.png", eng::Image::Format::kPNG),
                before.save(std::string(dir) + "/gallery-whole.png", eng::Image::Format::kPNG);
    }
}

TEST_F(BuiltinGalleryRender, APlayersPageAndTheUnlockOffer) {
    json levels = json::array();
    for (int i = 0; i < 3; ++i)
        levels.push_back({{"id", 100100 + i},
                          {"name", "Kite"},
                          {"likes", 4 + i},
                          {"comments", i},
                          {"user", {{"id", 9}, {"name", "Ana"}}},
                          {"data", {{"shapes", {{{2, 2, 5}, {3, 2, 5}, {2, 3, 7}, {3, 3, 14}}}}}}});
    // The list is captured by value, so the handler has its own copy whenever a request arrives.
    server.on("GET", "/api/user/9/levels", [levels](const testsupport::RecordedRequest&) {
        return testsupport::LoopbackReply::json(200, json{{"levels", levels}}.dump());
    });
    eng::RefPtr<User> ana(User::fromJson({{"id", 9}, {"name", "Ana"}, {"created_count", 3}}));
    eng::Image page = drawScene(
        750, 1334, "profile.png", [&] { return UserProfileScene::create(ana.get()); }, 0.6);
    // The sample below sits at (375, 1194), 140 under the top edge and in the middle of the width.
    ASSERT_GT(page.width(), 0);
    // The header band is white; the first card's picture shows the level's blue at its cell.
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(page, 375, 1334 - 100 - 40),
                                       eng::Color4B::fromArgb(0xFFFFFFFF), 6));

    // Index 20 is level 21, in the fourth section of six, and this test marks no level as
    // finished, so the sections before it are incomplete.
    eng::RefPtr<LevelData> locked(LevelManager::getInstance().getKPQLevels()->getLevels()[20]);
    eng::Image offer = drawScene(
        750, 1334, "unlock.png", [&] { return UnlockScene::create(locked.get()); }, 1.0);
    // The point checked next is (125, 267), left of the centre and 400 below it.
    ASSERT_GT(offer.width(), 0);
    // The button's yellow below the centre.
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(offer, 375 - 250, 667 - 400),
                                       eng::Color4B::fromArgb(0xFFFCDB00), 12));
}

TEST_F(BuiltinGalleryRender, TheFriendsListUnderItsInvitation) {
    // Must be registered before the scene is made, because the content asks for the friends once
    // it is active.
    server.on("GET", "/api/user/following", [](const testsupport::RecordedRequest&) {
        json users = json::array();
        for (int i = 0; i < 3; ++i)
            users.push_back(
                {{"id", 20 + i}, {"name", "Friend " + std::to_string(i + 1)}, {"created_count", 2}});
        return testsupport::LoopbackReply::json(200, json{{"users", users}}.dump());
    });
    // Drops friends kept from an earlier test, so that the list comes from the reply above.
    FriendManager::unload();
    eng::Image tab = drawScene(
        750, 1334, "friends.png",
        [] {
            eng::Scene* scene = eng::Scene::create();
            FriendContent* friends = FriendContent::create();
            scene->addChild(friends);
            // Called by hand, after the content is in the scene, because this bare scene doesn't
            // do it.
            friends->active();
            return scene;
        },
        0.6);
    ASSERT_GT(tab.width(), 0);
    // The INVITE button's blue at the right of the header card at the top of the list.
    const eng::Color4B invite = OffscreenGL::pixelAt(tab, 622, 1136 - 16 - 75);
    // Asks only that blue clearly outweighs red, not for an exact colour. The casts make the
    // message print numbers, where single bytes would print as characters.
    EXPECT_GT(int(invite.b), int(invite.r) + 60)
        << int(invite.r) << "," << int(invite.g) << "," << int(invite.b);
    // The three made-up friends would otherwise stay in the shared manager for the tests that
    // follow.
    FriendManager::unload();
}

} // namespace
