// The photo book's pages and the photo dialog on screen: a photo the dog brought shows its own picture on
// its print, a place without one shows the camera, and the dialog shows the photo large.
#include "game/pethome/PageCurl.h"
#include "game/pethome/PhotoDialog.h"
#include "game/pethome/PicturePage.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/HeadlessApp.h"
#include "game/pet/PetData.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kSpace = 4; // "Space flight": a dark night sky
constexpr int kFuji = 7;  // "Mount Fuji": a pale blue sky
constexpr int kPhotoHeight = 104;

struct PictureBookRender : testsupport::GameStorageFixture {
    testsupport::SavedSearchPaths searchPaths_;
    void SetUp() override {
        GameStorageFixture::SetUp();
        searchPaths_.use();
    }
    // The shared window at this size, with the sheets the screens draw from.
    eng::Application* open(int width, int height) {
        eng::Application* app = OffscreenGL::open(width, height);
        for (const char* sheet : {"res/v2.plist", "res/pet.plist", "res/pet2.plist", "res/done.plist"})
            EXPECT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
        // As the game loads it: pixel art scaled up with nearest-neighbour filtering.
        if (eng::Texture* pet = eng::TextureCache::getInstance().getTextureForKey("res/pet.png"))
            pet->setAliasTexParameters();
        return app;
    }
    void TearDown() override {
        GameStorageFixture::TearDown();
    }
    static void save(const eng::Image& frame, const char* name) {
        if (const char* dir = std::getenv("TESSALY_SHOT_DIR"))
            frame.save(std::string(dir) + "/" + name, eng::Image::Format::kPNG);
    }
    // Draws `root` into an off-screen picture of the whole design screen (the window is smaller).
    static eng::Image draw(eng::Node& root) {
        eng::Image image;
        eng::RenderTexture* texture = eng::RenderTexture::create(750, 1334);
        EXPECT_TRUE(texture);
        if (!texture)
            return image;
        texture->beginWithClear({0.f, 0.f, 0.f, 1.f});
        texture->renderNode(&root);
        texture->end();
        EXPECT_TRUE(texture->newImage(image));
        return image;
    }
    // A pixel of `frame` with y counted from the bottom, as design points are.
    static eng::Color4B pixelAt(const eng::Image& frame, int x, int yFromBottom) {
        const uint32_t rgba = frame.pixelRgba(x, frame.height() - 1 - yFromBottom);
        return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    }
    // The photo picture among a node's children (drawn at the photo scale).
    static eng::Sprite* photoIn(eng::Node* node, float scale) {
        for (const auto& child : node->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get()); sprite && sprite->getScale() == scale)
                return sprite;
        return nullptr;
    }
    // The mean colour of a 5 x 5 block around pixel (x, y) of a photo, rows counted from its top.
    static eng::Color4B photoPixel(const eng::Image& frame, eng::Sprite* photo, int x, int y) {
        const eng::Vec2 at = photo->convertToWorldSpace({float(x) + 0.5f, float(kPhotoHeight - y) - 0.5f});
        int r = 0, g = 0, b = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const eng::Color4B c = pixelAt(frame, int(at.x) + dx, int(at.y) + dy);
                r += c.r, g += c.g, b += c.b;
            }
        return {uint8_t(r / 25), uint8_t(g / 25), uint8_t(b / 25), 255};
    }
    static bool night(eng::Color4B c) { return c.r < 70 && c.g < 70 && c.b > c.r; }
    static bool daySky(eng::Color4B c) { return c.b > 200 && c.r > 120 && c.r < c.b; }
    static bool emptyPlace(eng::Color4B c) { return c.r > 200 && c.g > 205 && c.b > 215 && c.b - c.r < 30; }
};

TEST_F(PictureBookRender, PagesShowThePhotosBroughtAndEmptyPlaces) {
    eng::Application* app = open(750, 1334);
    ASSERT_TRUE(app);
    eng::AutoreleasePool pool;
    const std::vector<int> photos = {kSpace, kFuji, kSpace + 1};
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::LayerColor::create({53, 149, 239, 255}, 750, 1334));
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        PicturePage* page = PicturePage::create(index, photos, 10);
        ASSERT_TRUE(page);
        page->setScale(0.8f);
        page->setPosition(375, 667);
        root->addChild(page);
        eng::Image frame = draw(*root);
        save(frame, index == 0 ? "picbook-page1.png" : "picbook-page2.png");
        eng::Sprite* top = photoIn(page->getPrint(0), PicturePage::kPhotoScale);
        eng::Sprite* bottom = photoIn(page->getPrint(1), PicturePage::kPhotoScale);
        ASSERT_TRUE(top && bottom);
        // Sky pixels, left of the dog and clear of the pictures' other things.
        const eng::Color4B first = photoPixel(frame, top, 30, 70);
        const eng::Color4B second = photoPixel(frame, bottom, 56, 8);
        if (index == 0) {
            EXPECT_TRUE(night(first)) << int(first.r) << "," << int(first.g) << "," << int(first.b);
            EXPECT_TRUE(daySky(second)) << int(second.r) << "," << int(second.g) << "," << int(second.b);
        } else {
            EXPECT_FALSE(emptyPlace(first)) << int(first.r) << "," << int(first.g) << "," << int(first.b);
            EXPECT_TRUE(emptyPlace(second)) << int(second.r) << "," << int(second.g) << "," << int(second.b);
        }
        page->removeFromParent();
    }
}

TEST_F(PictureBookRender, DialogShowsThePhotoLarge) {
    eng::Application* app = open(750, 1334);
    ASSERT_TRUE(app);
    eng::AutoreleasePool pool;
    PetData::load()->savePhoto(kFuji);
    testsupport::RecordingHost host; // offers the one share sheet of the desktop
    eng::RefPtr<PhotoDialog> dialog(PhotoDialog::create(kFuji));
    ASSERT_TRUE(dialog);
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::LayerColor::create({214, 225, 243, 255}, 750, 1334));
    root->addChild(dialog.get());
    dialog->getContent()->setScale(1.f);
    eng::Image frame = draw(*root);
    save(frame, "photo-dialog.png");
    ASSERT_TRUE(dialog->getPhoto());
    ASSERT_EQ(dialog->getShareButtons().size(), 1u);
    const eng::Color4B sky = photoPixel(frame, dialog->getPhoto(), 56, 8);
    EXPECT_TRUE(daySky(sky)) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
}

// A turning page: flat at the start, its lower right corner lifting first, rolled over past its spine at
// the end; on screen the rolled part covers the page's place less and less.
TEST_F(PictureBookRender, TurningPageRollsOverItsSpine) {
    eng::Application* app = open(750, 1334);
    ASSERT_TRUE(app);
    eng::AutoreleasePool pool;
    const std::vector<int> photos = {kSpace, kFuji};
    eng::RefPtr<PicturePage> page(PicturePage::create(0, photos, 10));
    ASSERT_TRUE(page);
    page->setAnchorPoint({0.f, 0.5f});
    page->setScale(0.8f);
    page->setPosition(23.f, 667.f);
    eng::RefPtr<PageCurl> curl(PageCurl::create(page.get()));
    ASSERT_TRUE(curl);
    const float w = PicturePage::kWidth, h = PicturePage::kHeight;
    const int right = PageCurl::kColumns, top = PageCurl::kRows;
    // Flat: every grid point where the page has it.
    EXPECT_NEAR(curl->getPoint(right, 0).x, w, 1.f);
    EXPECT_NEAR(curl->getPoint(right, top).y, h, 1.f);
    EXPECT_NEAR(curl->getPoint(right / 2, top / 2).x, w / 2, 1.f);
    // A third of the way: the lower right corner has moved in more than the upper right one.
    curl->setProgress(0.35f);
    const float lowerIn = w - curl->getPoint(right, 0).x;
    const float upperIn = w - curl->getPoint(right, top).x;
    EXPECT_GT(lowerIn, 20.f);
    EXPECT_GT(lowerIn, upperIn);
    // The spine stays where it is all along.
    EXPECT_NEAR(curl->getPoint(0, top / 2).x, 0.f, 1.f);
    // Turned: everything lies on the far side of the spine.
    curl->setProgress(1.f);
    for (int row = 0; row <= top; row += 4)
        EXPECT_LE(curl->getPoint(right, row).x, 1.f) << row;

    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::LayerColor::create({53, 149, 239, 255}, 750, 1334));
    curl->setAnchorPoint({0.f, 0.5f});
    curl->setScale(0.8f);
    curl->setPosition(23.f, 667.f);
    root->addChild(curl.get());
    const eng::Vec2 corner =
        root->convertToWorldSpace({23.f + (w - 40.f) * 0.8f, 667.f - (h / 2 - 40.f) * 0.8f});
    const char* names[] = {"page-turn-0.png", "page-turn-1.png", "page-turn-2.png"};
    const float steps[] = {0.f, 0.3f, 0.6f};
    std::vector<eng::Color4B> atCorner;
    for (int i = 0; i < 3; ++i) {
        curl->setProgress(steps[i]);
        eng::Image frame = draw(*root);
        save(frame, names[i]);
        atCorner.push_back(pixelAt(frame, int(corner.x), int(corner.y)));
    }
    // The page's lower right corner is paper at first and the blue behind once the corner has lifted.
    EXPECT_GT(atCorner[0].r, 200) << int(atCorner[0].r);
    EXPECT_LT(atCorner[2].r, 100) << int(atCorner[2].r);
    curl->removeFromParent();
}

// The shared picture: the photo across 750 x 548 and the game's mark in its lower left corner, written as
// share/tessaly.jpg and handed to the host.
TEST_F(PictureBookRender, SharedPictureIsThePhotoWithTheMark) {
    eng::HeadlessApp headless;
    eng::Application* app = open(256, 256);
    ASSERT_TRUE(app);
    testsupport::RecordingHost host;
    {
        eng::AutoreleasePool pool;
        PetData::load()->savePhoto(kFuji);
        eng::RefPtr<PhotoDialog> dialog(PhotoDialog::create(kFuji));
        ASSERT_TRUE(dialog);
        dialog->share(host.getSharePlatforms().front());
        for (int i = 0; i < 100 && dialog->isSharing(); ++i) {
            headless.runUntilIdle();
            headless.tick();
        }
        EXPECT_FALSE(dialog->isSharing());
    }
    const auto shares = host.callsNamed("share");
    ASSERT_EQ(shares.size(), 1u);
    const std::string path = shares.front().args[3];
    std::vector<uint8_t> bytes =
        eng::FileUtils::getInstance().readBytes(path).value_or(std::vector<uint8_t>{});
    eng::Image image;
    ASSERT_TRUE(image.decode(bytes.data(), bytes.size())) << path;
    save(image, "share.png");
    EXPECT_EQ(image.width(), int(PhotoDialog::kShareWidth));
    EXPECT_EQ(image.height(), int(PhotoDialog::kShareHeight));
    auto at = [&](int x, int yFromTop) {
        const uint32_t rgba = image.pixelRgba(x, yFromTop);
        return eng::Color4B{uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), 255};
    };
    // The sky of the photo left of the mountain's top, and the white of the mark.
    const float scale = PhotoDialog::kSharePhotoScale;
    const int left = int((PhotoDialog::kShareWidth - 144 * scale) / 2),
              top = int((PhotoDialog::kShareHeight - 104 * scale) / 2);
    const eng::Color4B sky = at(left + int(56.5f * scale), top + int(8.5f * scale));
    EXPECT_TRUE(daySky(sky)) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
    const eng::Color4B mark = at(18 + 150, int(PhotoDialog::kShareHeight) - 10 - 20);
    EXPECT_GT(int(mark.r) + mark.g + mark.b, 3 * 235)
        << int(mark.r) << "," << int(mark.g) << "," << int(mark.b);
    eng::AutoreleasePool::main().drain();
}

} // namespace
