// The economy's screens drawn on the GL backend over the home screen's colour: the shop, the out-of-hints
// offer, the reward animation and the desktop's video card show their faces where the nodes say. With
// TESSALY_SHOT_DIR set, every checked screen is also written there as "economy-NAME.png" to look at.
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/economy/CoinManager.h"
#include "game/economy/CheckInManager.h"
#include "game/shop/CheckInDialog.h"
#include "game/shell/HomeScene.h"
#include "game/shop/CoinCounter.h"
#include "game/shop/FloatEntryButton.h"
#include "game/shop/KPQAdDialog.h"
#include "game/shop/AdImageView.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/TitledTabContent.h"
#include "game/shop/MoreHintDialog.h"
#include "game/shop/ShopDialog.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/KPQButton.h"
#include "game/ui/RewardAnimation.h"
#include "host/desktop/VideoCard.h"
#include "tests/support/BackdropRenderFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace game;
using testsupport::OffscreenGL;

namespace {

// Each test opens a screen, lets time pass, takes a picture with shoot() and then asks the nodes
// where to look. Flat faces are sampled at one point; lettering and icons are counted as matching
// pixels inside a node's box, which does not depend on where a single stroke falls.
class ShopRender : public testsupport::BackdropRenderFixture {
protected:
    ShopRender() : BackdropRenderFixture("economy") {}
    void SetUp() override {
        BackdropRenderFixture::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so a missing sheet is
        // reported by name instead of as a series of wrong colours.
        for (const char* sheet : {"res/shop.plist", "res/home.plist"})
            ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) << sheet;
    }

    static eng::Vec2 worldOf(const eng::Node* node, eng::Vec2 local) { return node->convertToWorldSpace(local); }
    // All three channels must exceed 235, so pale tints are left out; alpha is not looked at.
    static bool isWhitish(eng::Color4B c) { return c.r > 235 && c.g > 235 && c.b > 235; }
};

// Expected face colours. They are compared with a tolerance, as drawn pixels need not match to the
// last digit. The green is also the fill of the picture made for the house advertisement.
const eng::Color4B kGreen{0x4C, 0xD0, 0x6A, 0xFF};
const eng::Color4B kBlue{0x30, 0xAA, 0xFF, 0xFF};
const eng::Color4B kYellow{0xFC, 0xDB, 0x00, 0xFF};
const eng::Color4B kCounterBlue{0x1B, 0x6F, 0xC0, 0xFF};

} // namespace

TEST_F(ShopRender, TheShopShowsItsBalanceAndTheGreenFreeButton) {
    ShopDialog* shop = DialogBase::show<ShopDialog>(DialogBase::kPop, 0.f, nullptr);
    ASSERT_NE(shop, nullptr);
    // Time for the dialog to finish opening, so that the sampled points are those of the screen at
    // rest.
    app->advance(0.6);
    eng::Image shown = shoot("shop");
    KPQButton* free = shop->getFreeButton();
    EXPECT_TRUE(testsupport::nearColor(at(shown, worldOf(free, {30.f, 60.f})), kGreen, 12)) << "the Free button";
    EXPECT_GT(OffscreenGL::countInBox(shown, *free, isWhitish), 300) << "its white text and video mark";
    CoinCounter* counter = shop->getCounter();
    // Measured from the counter's own right edge, so the point stays on the pill if its width
    // changes.
    EXPECT_TRUE(testsupport::nearColor(at(shown, worldOf(counter, {counter->getContentSize().width - 30.f, 20.f})),
                                       kCounterBlue, 16))
        << "the balance pill";
    EXPECT_GT(OffscreenGL::countInBox(shown, *counter, isWhitish), 150) << "the balance in white";
}

TEST_F(ShopRender, TheOutOfHintsOfferShowsThreeColouredButtons) {
    MoreHintDialog* offer = DialogBase::show<MoreHintDialog>(DialogBase::kPop, 0.f, nullptr, [] {});
    ASSERT_NE(offer, nullptr);
    app->advance(0.6);
    eng::Image shown = shoot("more-hint");
    struct Face {
        KPQButton* button;
        eng::Color4B colour;
        const char* what;
    };
    for (Face face : {Face{offer->getVideoButton(), kGreen, "free hint"}, Face{offer->getCoinsButton(), kBlue, "coins"},
                      Face{offer->getMoreCoinsButton(), kYellow, "more coins"}}) {
        // Sixteen units in from the left edge at half height, a point that works for all three
        // buttons whatever their heights.
        eng::Color4B c = at(shown, worldOf(face.button, {16.f, face.button->getContentSize().height / 2}));
        EXPECT_TRUE(testsupport::nearColor(c, face.colour, 14)) << face.what;
    }
}

TEST_F(ShopRender, TheRewardAnimationDimsTheScreenAndShinesInTheMiddle) {
    RewardAnimation* animation = RewardAnimation::show(kItemCoin, 50);
    ASSERT_NE(animation, nullptr);
    app->advance(0.5);
    eng::Image shown = shoot("reward");
    eng::Color4B corner = at(shown, {10.f, 10.f});
    // The corner shows the backdrop through the dimming, so it is judged against the backdrop's
    // own blue and not against a fixed colour.
    EXPECT_LT(corner.b, kBackdrop.b - 60) << "dimmed";
    // Between the picture and the screen's edge the light's golden glow shows.
    eng::Color4B glow = at(shown, {kWidth / 2 + 160.f, kHeight / 2 + 160.f});
    // The glow is compared with the dimmed corner of the same picture. If the corner's red and
    // green add up to 50, the glow's must come to more than 130.
    EXPECT_GT(int(glow.r) + glow.g, int(corner.r) + corner.g + 80) << "the light";
    EXPECT_GT(glow.r, glow.b) << "a warm light";
}

TEST_F(ShopRender, TheCalendarMarksTodayInRedAndOffersTheDoubleClaim) {
    // With three days claimed, today is the fourth cell. Cells count from 0, so that is
    // getCell(3), and getCell(4) is tomorrow.
    SecureSettings::setInt(SecureSettings::kCheckInCount, 3); // three days claimed, the last one yesterday
    CheckInDialog* calendar = DialogBase::show<CheckInDialog>(DialogBase::kPop, 0.f, nullptr);
    ASSERT_NE(calendar, nullptr);
    app->advance(0.6);
    eng::Image shown = shoot("checkin");
    const eng::Color4B red{0xFF, 0x6F, 0x7D, 0xFF};
    EXPECT_TRUE(testsupport::nearColor(at(shown, worldOf(calendar->getCell(3), {10.f, 75.f})), red, 14))
        << "today's cell";
    // The tolerance is wider here because the check is negated: tomorrow's cell has to differ from
    // red by more than 40, not just miss the narrow match used for today.
    EXPECT_FALSE(testsupport::nearColor(at(shown, worldOf(calendar->getCell(4), {10.f, 75.f})), red, 40))
        << "the days after it";
    const eng::Color4B pink{0xFF, 0x6F, 0xA8, 0xFF};
    KPQButton* doubled = calendar->getDoubleButton();
    ASSERT_NE(doubled, nullptr);
    EXPECT_TRUE(testsupport::nearColor(at(shown, worldOf(doubled, {20.f, 59.f})), pink, 14)) << "the double claim";
    EXPECT_GT(OffscreenGL::countInBox(shown, *doubled, isWhitish), 300) << "CLAIM in white";
}

TEST_F(ShopRender, TheDesktopVideoCardCoversTheWindow) {
    auto* card = desktop::VideoCard::create({});
    ASSERT_NE(card, nullptr);
    screen_->addChild(card, desktop::VideoCard::kZOrder);
    // The card is looked at four seconds in, with its video scene on view.
    app->advance(4.0);
    eng::Image shown = shoot("video");
    eng::Color4B corner = at(shown, {10.f, 10.f});
    // A sum below 120 means the three channels average less than 40.
    EXPECT_LT(int(corner.r) + corner.g + corner.b, 120) << "the dark backdrop";
    eng::Color4B sky = at(shown, {kWidth / 2.f, kHeight / 2.f + 330.f});
    EXPECT_GT(sky.b, 200) << "the video's sky";
    card->close();
}

TEST_F(ShopRender, TheHomeShowsTheCoinBadgeAndTheFloatingGiftBox) {
    HomeScene* home = HomeScene::create(nlohmann::json::object());
    ASSERT_NE(home, nullptr);
    // The home scene takes the place of the fixture's backdrop, so this picture shows the home's
    // own background.
    app->runScene(home);
    app->advance(0.5);
    eng::Image shown = shoot("home");
    // The home has no getter for the box used here, so it is looked up by type among the direct
    // children of the first tab's content. Should there be several, the last one is taken.
    FloatEntryButton* box = nullptr;
    for (const auto& child : dynamic_cast<TitledTabContent*>(home->getTabContent(0))->getChildren())
        if (auto* entry = dynamic_cast<FloatEntryButton*>(child.get()))
            box = entry;
    ASSERT_NE(box, nullptr);
    const eng::Color4B red{0xD8, 0x32, 0x3C, 0xFF};
    // The box is artwork and not a flat face, so the test asks for enough red pixels inside its
    // bounds and not for one exact point.
    EXPECT_GT(OffscreenGL::countInBox(shown, *box,
                                      [&](eng::Color4B c) { return testsupport::nearColor(c, red, 20); }),
              500)
        << "the red gift box";
    // Gold is taken as strong red and green with little blue, which keeps white text out of the
    // count: white has a blue of 255, and the limit is 80.
    EXPECT_GT(OffscreenGL::countInBox(shown, *home->getCoinButton(),
                                      [](eng::Color4B c) { return c.r > 200 && c.g > 150 && c.b < 80; }),
              100)
        << "the badge's gold coin";
}

TEST_F(ShopRender, TheHouseAdvertisementShowsItsPictureWithACloseMark) {
    // A 400 x 300 picture: a green field with a transparent round corner cut out at the bottom left.
    std::vector<uint8_t> pixels(400 * 300 * 4);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            uint8_t* p = &pixels[(size_t(y) * 400 + size_t(x)) * 4];
            // A quarter disc of radius 60 around the bottom left pixel, with y counted from the
            // top. At (0, 299) the sum is 0, so the pixel is cut; at (60, 299) it is 3600, which
            // is not less than 3600, so it stays.
            const bool cut = x * x + (299 - y) * (299 - y) < 60 * 60;
            p[0] = 0x4C, p[1] = 0xD0, p[2] = 0x6A, p[3] = cut ? 0 : 255;
        }
    // The record is filled by hand and points at a local file, so the dialog is drawn without
    // KPQAd or a server. The file has to be written before the dialog is shown.
    KPQAdInfo info;
    info.id = 7;
    info.localPath = pathOf("house-ad.png");
    ASSERT_TRUE(eng::Image(400, 300, std::move(pixels)).save(info.localPath, eng::Image::Format::kPNG));
    KPQAdDialog* dialog = DialogBase::show<KPQAdDialog>(DialogBase::kPop, 0.f, nullptr, info);
    ASSERT_NE(dialog, nullptr);
    app->advance(0.5);
    eng::Image shown = shoot("house-ad");
    AdImageView* image = dialog->getImage();
    // The middle of the 400 x 300 picture, well away from the cut corner.
    EXPECT_TRUE(testsupport::nearColor(at(shown, worldOf(image, {200.f, 150.f})), kGreen, 8)) << "the picture";
    EXPECT_GT(OffscreenGL::countInBox(shown, *dialog->getCloseButton(), isWhitish), 60) << "the close mark's cross";
}
