/*
 * Checks the size, the layout, the press look and the clicks of KPQButton in a running scene. The
 * layout tests measure the icon and the label and compute the expected numbers from them, since
 * the size of a text depends on its font. The input tests put a button at the centre through add,
 * which counts its clicks, and send touches to that point; a look read between touchDown and
 * touchUp is the pressed one. Inside a scroll view the same touch may turn into a scroll, and then
 * it must not count as a click.
 */
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "game/ui/KPQButton.h"
#include "tests/game/ui/UiSceneFixture.h"

using namespace game;

namespace {

// "nav/back.png" is the icon of these tests.
const char* const kIcon = "nav/back.png";

struct KPQButtonSceneTest : uitest::UiScene {
    // Buttons go to (375, 667), the point the tests touch, so a test that adds several takes each
    // away before the next.
    KPQButton* add(KPQButton* button) {
        button->setPosition(375.f, 667.f);
        button->setCallBack([this](KPQButton*) { ++clicks; });
        scene->addChild(button);
        return button;
    }
    // Measured on a separate sprite, so the expected size does not come from the button under
    // test.
    static eng::Size iconSize() {
        eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(kIcon);
        return icon->getContentSize();
    }
    int clicks = 0;
};

} // namespace

TEST_F(KPQButtonSceneTest, TakesTheSizeOfIconAndTextAlongItsLayout) {
    const eng::Size icon = iconSize();
    KPQButton* button = KPQButton::create(kIcon);
    button->setText("Back", 40.f);
    button->setTextMargin(12.f);
    eng::Size text = button->getLabel()->getContentSize();
    ASSERT_GT(text.width, 0.f);

    EXPECT_EQ(button->getContentSize(),
              eng::Size(std::max(icon.width, text.width), icon.height + text.height + 12.f))
        << "vertical by default";
    // Vertical: the icon above the text, the group centred.
    EXPECT_GT(button->getIcon()->getPositionY(), button->getLabel()->getPositionY());
    EXPECT_FLOAT_EQ(button->getIcon()->getPositionX(), button->getContentSize().width * 0.5f);

    button->setTextAlign(KPQButton::kHorizontal);
    EXPECT_EQ(button->getContentSize(),
              eng::Size(icon.width + text.width + 12.f, std::max(icon.height, text.height)));
    EXPECT_FLOAT_EQ(button->getIcon()->getPositionX(), icon.width * 0.5f);
    // In a row the label's centre lies past the icon, the margin and half its own width: an icon
    // 50 wide and a text 100 wide would give 50 + 12 + 50 = 112.
    EXPECT_FLOAT_EQ(button->getLabel()->getPositionX(), icon.width + 12.f + text.width * 0.5f);

    // The margin counts only when both are there.
    button->setIcon("");
    // With the icon gone the 12 points of margin go too, so the button is exactly as large as its
    // text.
    EXPECT_EQ(button->getIcon(), nullptr);
    EXPECT_EQ(button->getContentSize(), text);
}

TEST_F(KPQButtonSceneTest, AFixedSizeCentresTheGroupAndOffsetsTheIcon) {
    const eng::Size icon = iconSize();
    KPQButton* button = KPQButton::create(kIcon);
    button->setTextAlign(KPQButton::kHorizontal);
    button->setText("Back", 40.f);
    button->setContentSize({400.f, 100.f});
    button->setIconOffset({3.f, -4.f});
    button->setText("Back to the list", 40.f);
    EXPECT_EQ(button->getContentSize(), eng::Size(400.f, 100.f)) << "a fixed size stays";
    float text = button->getLabel()->getContentSize().width;
    // No margin is set here, so only the icon and the text take up room: with widths of 60 and 240
    // the group would start at (400 - 300) / 2 = 50.
    float left = (400.f - icon.width - text) * 0.5f;
    EXPECT_FLOAT_EQ(button->getIcon()->getPositionX(), left + icon.width * 0.5f + 3.f);
    // The offset moves the icon alone: 50 - 4 = 46, while the label stays at 50.
    EXPECT_FLOAT_EQ(button->getIcon()->getPositionY(), 50.f - 4.f);
    EXPECT_FLOAT_EQ(button->getLabel()->getPositionY(), 50.f);
}

TEST_F(KPQButtonSceneTest, ClicksOnlyWhenReleasedOverIt) {
    KPQButton* button = add(KPQButton::create(kIcon));
    tapOn(button);
    EXPECT_EQ(clicks, 1);

    app.touchDown({375.f, 667.f});
    app.touchMove({375.f, 1000.f});
    EXPECT_FALSE(button->isPressed()) << "sliding off lifts the press look";
    app.touchUp({375.f, 1000.f});
    EXPECT_EQ(clicks, 1);

    button->setEnabled(false);
    tapOn(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KPQButtonSceneTest, PressFeedbackDimsOnlyAButtonWithoutAClickLook) {
    struct Case {
        const char* name;
        std::function<void(KPQButton*)> setUp;
        uint8_t pressedOpacity;
    };
    const Case cases[] = {
        {"plain", [](KPQButton*) {}, KPQButton::kPressedOpacity},
        {"same click colour",
         [](KPQButton* b) {
             // White is also the title's normal colour here, so a press would change nothing to
             // see and the button still dims.
             b->setClickTextColor({255, 255, 255, 255});
         },
         KPQButton::kPressedOpacity},
        {"click colour",
         [](KPQButton* b) {
             b->setClickTextColor({0x30, 0xAA, 0xFF, 255});
         },
         255},
        {"click icon", [](KPQButton* b) { b->setClickIcon("dialog/close.png"); }, 255},
        {"click background", [](KPQButton* b) { b->setClickBackground("btn/bg_gray.png"); }, 255},
    };
    for (const Case& c : cases) {
        KPQButton* button = add(KPQButton::create(kIcon));
        button->setBackground("btn/bg_blue.png", eng::Rect(30, 30, 4, 4));
        button->setText("Go", 40.f);
        c.setUp(button);
        app.touchDown({375.f, 667.f});
        EXPECT_TRUE(button->isPressed()) << c.name;
        EXPECT_EQ(button->getOpacity(), c.pressedOpacity) << c.name;
        app.touchUp({375.f, 667.f});
        EXPECT_EQ(button->getOpacity(), 255) << c.name;
        button->removeFromParent();
    }
}

TEST_F(KPQButtonSceneTest, TheClickLookShowsWhilePressedOrSelected) {
    KPQButton* button = add(KPQButton::create(kIcon));
    button->setClickIcon("dialog/close.png");
    button->setText("Go", 40.f, {0x33, 0x33, 0x33, 255});
    button->setClickTextColor({0x30, 0xAA, 0xFF, 255});
    button->setBackgroundColor({255, 255, 255, 255}, {0xE0, 0xE8, 0xF4, 255});
    auto look = [&] {
        return std::make_tuple(button->getIcon()->getSpriteFrame(), button->getLabel()->getTextColor());
    };
    auto frame = [](const char* name) {
        return eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    };
    const auto normal = std::make_tuple(frame(kIcon), eng::Color4B{0x33, 0x33, 0x33, 255});
    const auto pressed = std::make_tuple(frame("dialog/close.png"), eng::Color4B{0x30, 0xAA, 0xFF, 255});
    EXPECT_EQ(look(), normal);
    app.touchDown({375.f, 667.f});
    EXPECT_EQ(look(), pressed);
    app.touchUp({375.f, 667.f});
    EXPECT_EQ(look(), normal);
    button->setSelected(true);
    EXPECT_EQ(look(), pressed);
}

TEST_F(KPQButtonSceneTest, ADragInAScrollViewScrollsInsteadOfClicking) {
    eng::ScrollView* list = eng::ScrollView::create({750.f, 600.f});
    list->setInnerContainerSize({750.f, 2000.f});
    list->setPosition(0.f, 300.f);
    scene->addChild(list);
    KPQButton* button = KPQButton::create(kIcon);
    button->setContentSize({300.f, 200.f});
    button->setPosition(375.f, 1800.f);
    button->setCallBack([this](KPQButton*) { ++clicks; });
    // With the list at its top the inner container lies at 600 - 2000 = -1400, so the button at
    // 1800 shows at 400 of the 600 visible points.
    list->getInnerContainer()->addChild(button);
    list->jumpToTop();
    // Taken after the jump, which moves the button on the screen.
    eng::Vec2 start = centreOf(button);
    float before = list->getInnerContainerPosition().y;

    app.drag(start, start + eng::Vec2(0.f, 150.f));
    EXPECT_EQ(clicks, 0);
    // An upward drag raises the inner container; it has to follow for more than 100 of the 150
    // points.
    EXPECT_GT(list->getInnerContainerPosition().y, before + 100.f);
}
