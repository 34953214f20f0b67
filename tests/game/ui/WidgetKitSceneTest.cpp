/*
 * Drives widgets on a running scene and checks where they stand, how they move and what they
 * answer to taps and typing. The scene tests add a widget to the fixture's scene, act on it, and
 * advance the app's time by fixed amounts before they check an animation. The test of the
 * navigation bar's height builds its own apps instead, because it needs several screen sizes.
 */
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/ui/TextInput.h"
#include "game/shell/HomeTabBar.h"
#include "game/ui/FocusIris.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/TipsArrow.h"
#include "tests/game/ui/UiSceneFixture.h"

#include <memory>

using namespace game;

namespace {

// Adds nothing to the fixture; the derived type gives these tests their own suite name.
struct WidgetKitSceneTest : uitest::UiScene {};

} // namespace

TEST_F(WidgetKitSceneTest, TipsArrowStandsBesideTheNodeAndBouncesTowardsIt) {
    // The node sits in a moved layer; the arrow on the scene takes its world position.
    eng::Node* layer = eng::Node::create();
    layer->setPosition(100.f, 200.f);
    scene->addChild(layer);
    eng::Node* target = eng::Node::create();
    target->setContentSize({80.f, 40.f});
    target->setPosition(200.f, 300.f);
    layer->addChild(target);
    TipsArrow* arrow = TipsArrow::create();
    ASSERT_NE(arrow, nullptr);
    scene->addChild(arrow);

    // The layer's (100, 200) plus the target's (200, 300).
    const eng::Vec2 world(300.f, 500.f);
    // A gap of 60 plus 20, half the target's height. The left and right cases expect the same 80,
    // although half the width is 40.
    const float d = 20.f + 60.f;
    struct Case {
        TipsArrow::kDir dir;
        eng::Vec2 start;
        float rotation;
        eng::Vec2 move;
    };
    const Case cases[] = {
        {TipsArrow::kLeft, world + eng::Vec2(-d, 0.f), -90.f, {20.f, 0.f}},
        {TipsArrow::kRight, world + eng::Vec2(d, 0.f), 90.f, {-20.f, 0.f}},
        {TipsArrow::kAbove, world + eng::Vec2(0.f, d), 0.f, {0.f, -20.f}},
        {TipsArrow::kBelow, world + eng::Vec2(0.f, -d), 180.f, {0.f, 20.f}},
    };
    for (const Case& c : cases) {
        // Hidden first, so that the visibility check proves showAt() shows the arrow. One arrow
        // serves all four cases, so each call must also replace the position, rotation and
        // movement of the case before.
        arrow->setVisible(false);
        arrow->showAt(target, c.dir);
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_EQ(arrow->getPosition(), c.start) << c.dir;
        EXPECT_FLOAT_EQ(arrow->getRotation(), c.rotation) << c.dir;
        // One bounce lasts 0.4 s. After 0.2 s the arrow is halfway along its 20 units, and just
        // after 0.4 s it is back at the start. The extra 1/120 s steps past the end; at 50 units a
        // second the next bounce has then covered about 0.4, which the tolerance of 1 allows.
        app.advance(0.2);
        EXPECT_NEAR(arrow->getPosition().distance(c.start + c.move * 0.5f), 0.f, 0.5f) << c.dir;
        app.advance(0.2 + 1.0 / 120.0);
        EXPECT_NEAR(arrow->getPosition().distance(c.start), 0.f, 1.f) << "jumped back, " << c.dir;
    }
}

TEST_F(WidgetKitSceneTest, TipsArrowKeepsFurtherFromATabBarItem) {
    HomeTabBar* bar = HomeTabBar::create();
    scene->addChild(bar);
    eng::Node* item = bar->getItems().front();
    TipsArrow* arrow = TipsArrow::create();
    scene->addChild(arrow);
    arrow->showAt(item, TipsArrow::kAbove);
    eng::Vec2 world = bar->convertToWorldSpace(item->getPosition());
    // Half the item's height again, but with a gap of 70 where the plain node above gets 60.
    EXPECT_FLOAT_EQ(arrow->getPositionY() - world.y, item->getBoundingBox().size.height * 0.5f + 70.f);
}

TEST_F(WidgetKitSceneTest, NavigationBarSitsAtTheTopWithItsButtonsOnOneRow) {
    NavigationBar* bar = NavigationBar::create();
    scene->addChild(bar);
    EXPECT_EQ(bar->getContentSize(), eng::Size(750.f, 100.f)) << "no notch on a 750 x 1334 screen";
    // 1334 - 100, so the top edge of the bar meets the top of the screen.
    EXPECT_EQ(bar->getPosition(), eng::Vec2(0.f, 1234.f));

    int backs = 0, rights = 0;
    bar->setBackButton("Friends", [&] { ++backs; });
    bar->setTitle("Levels");
    bar->setRightButton("dialog/close.png", [&] { ++rights; });
    KPQButton* back = bar->getBackButton();
    EXPECT_EQ(back->getText(), "Friends");
    EXPECT_EQ(back->getLabel()->getTextColor(), NavigationBar::kTextColor);
    // The button's left edge is 10 from the screen's. Its width is read back rather than written
    // as a number, so the check holds for whatever width the button takes.
    EXPECT_FLOAT_EQ(back->getPositionX(), 10.f + back->getContentSize().width * 0.5f);
    EXPECT_FLOAT_EQ(back->getPositionY(), 55.f);
    EXPECT_GT(back->getLabel()->getPositionX(), back->getIcon()->getPositionX())
        << "the title beside the arrow";
    EXPECT_EQ(bar->getTitleLabel()->getPosition(), eng::Vec2(375.f, 55.f));
    // 44 in from the right edge of 750, and at the same height of 55 as the back button and the
    // title, a little above the bar's middle of 50.
    EXPECT_EQ(bar->getRightButton()->getPosition(), eng::Vec2(706.f, 55.f));

    tapOn(back);
    tapOn(bar->getRightButton());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(rights, 1);

    // A height passed in replaces the default of 100.
    EXPECT_EQ(NavigationBar::create(64.f, true)->getContentSize().height, 64.f);
    EXPECT_EQ(NavigationBar::create(0.f, true)->getChildren().size(), 0u)
        << "a transparent bar draws nothing";
}

TEST(NavigationBarHeight, IsTallerOnNotchedScreens) {
    // Height over width is about 1.78 for the first screen, 1.33 for the second and 2.17 for the
    // third, and just the third gets the taller bar.
    const std::pair<eng::Size, float> cases[] = {
        {{750.f, 1334.f}, 100.f}, {{1000.5f, 1334.f}, 100.f}, {{750.f, 1625.f}, 160.f}};
    for (auto [design, height] : cases) {
        // The app has to exist before defaultHeight() is asked, since the screen size reaches it
        // through the engine and not as an argument. It is destroyed at the end of each turn,
        // before the next one is built.
        eng::HeadlessApp app(design);
        EXPECT_EQ(NavigationBar::defaultHeight(), height) << design.height;
        EXPECT_EQ(NavigationBar::create()->getContentSize(), eng::Size(design.width, height));
    }
}

TEST_F(WidgetKitSceneTest, EditViewCountsWhatIsTypedAgainstItsLimit) {
    GoodEditView* field = GoodEditView::create({560.f, 80.f});
    field->setPosition(375.f, 667.f);
    scene->addChild(field);
    EXPECT_EQ(field->getCounter(), nullptr);
    EXPECT_EQ(field->getEditBox()->getTextLabel()->getTextColor(), GoodEditView::kTextColor);

    // The counter exists while there is a limit: this call creates it, and setMaxLength(0) at the
    // end takes it away.
    field->setMaxLength(10);
    ASSERT_NE(field->getCounter(), nullptr);
    EXPECT_EQ(field->getCounter()->getString(), "0/10");
    // 8 in from the right edge of the 560 wide field and 8 up from the bottom.
    EXPECT_EQ(field->getCounter()->getPosition(), eng::Vec2(552.f, 8.f));

    // Text typed through the shared TextInput reaches this field because its keyboard is open.
    field->openKeyboard();
    eng::TextInput::getInstance().insertText("Puppy");
    EXPECT_EQ(field->getCounter()->getString(), "5/10");
    // Two characters of three UTF-8 bytes each: the count goes from 5 to 7, where bytes would make
    // it 11.
    eng::TextInput::getInstance().insertText("小狗");
    EXPECT_EQ(field->getText(), "Puppy小狗");
    EXPECT_EQ(field->getCounter()->getString(), "7/10") << "characters, the unit of the limit";
    // Six characters with room for three: the field fills up to 10 and the rest is dropped.
    eng::TextInput::getInstance().insertText("abcdef");
    EXPECT_EQ(field->getCounter()->getString(), "10/10");
    eng::TextInput::getInstance().editKey(eng::TextEditKey::kBackspace);
    EXPECT_EQ(field->getCounter()->getString(), "9/10");
    field->getEditBox()->closeKeyboard();

    // Text set by code must update the counter too, here with the keyboard closed.
    field->setText("Hi");
    EXPECT_EQ(field->getCounter()->getString(), "2/10");
    field->setMaxLength(0);
    EXPECT_EQ(field->getCounter(), nullptr);
}

TEST_F(WidgetKitSceneTest, FocusInClosesTheIrisThenOpensItOnTheOverlay) {
    // The button that opens the overlay: a second tap while the iris runs must not reach it.
    int opens = 0;
    eng::RefPtr<KPQButton> opener = KPQButton::create();
    opener->setContentSize({200.f, 100.f});
    opener->setPosition(375.f, 200.f);
    opener->setCallBack([&](KPQButton*) { ++opens; });
    scene->addChild(opener.get());

    // Held by the test, because it still asks the overlay for its parent after focusOut() has
    // taken it off the scene.
    eng::RefPtr<eng::Node> overlay = eng::Node::create();
    overlay->setContentSize({750.f, 1334.f});
    focusIn(scene.get(), overlay.get());
    // The opener and the curtain. The curtain is there as soon as focusIn() returns, before any
    // time has passed.
    ASSERT_EQ(scene->getChildren().size(), 2u);
    auto* curtain = dynamic_cast<eng::ClippingNode*>(scene->getChildren().back().get());
    ASSERT_NE(curtain, nullptr);
    EXPECT_TRUE(curtain->isInverted()) << "a black layer with a hole";
    EXPECT_FLOAT_EQ(curtain->getAlphaThreshold(), 0.5f);
    // The hole starts from the screen's diagonal: about 1530.4 / 200, a scale of about 7.65.
    const float full = std::hypot(750.f, 1334.f) / 200.f;
    EXPECT_FLOAT_EQ(curtain->getStencil()->getScale(), full);

    tapOn(opener.get());
    // Closing takes 0.25 s, and the extra 1/120 s steps past its end. By then the hole has shrunk
    // to nothing and the overlay already hangs under a second clipping node.
    app.advance(0.25 + 1.0 / 120.0);
    EXPECT_FLOAT_EQ(curtain->getStencil()->getScale(), 0.f);
    tapOn(opener.get());
    EXPECT_EQ(opens, 0) << "the iris keeps touches from the screen beneath";
    ASSERT_NE(overlay->getParent(), nullptr);
    auto* reveal = dynamic_cast<eng::ClippingNode*>(overlay->getParent());
    ASSERT_NE(reveal, nullptr) << "the overlay shows through the growing mask";
    EXPECT_FALSE(reveal->isInverted());

    // Opening takes another 0.25 s. The overlay then moves from the mask to the scene itself,
    // which leaves the opener and the overlay as its two children.
    app.advance(0.25 + 1.0 / 60.0);
    EXPECT_EQ(overlay->getParent(), scene.get());
    EXPECT_EQ(overlay->getLocalZOrder(), 1000);
    EXPECT_EQ(scene->getChildren().size(), 2u) << "the masks are gone";

    // The way back has the same two halves: the iris closes over the overlay, removes it, and
    // opens on the screen beneath. The two children in between are the opener and the curtain.
    focusOut(overlay.get());
    app.advance(0.25 + 1.0 / 120.0);
    EXPECT_EQ(overlay->getParent(), nullptr) << "removed behind the closed iris";
    ASSERT_EQ(scene->getChildren().size(), 2u);
    tapOn(opener.get());
    app.advance(0.25 + 1.0 / 60.0);
    EXPECT_EQ(scene->getChildren().size(), 1u);
    EXPECT_EQ(opens, 0);
    tapOn(opener.get());
    EXPECT_EQ(opens, 1) << "the screen answers again once the iris is open";
}
