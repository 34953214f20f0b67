/*
 * Runs dialogs through show, settle and dismiss in a simulated app and checks their animation,
 * their callbacks and who gets the input. A test shows a dialog, advances the clock by kSettle so
 * that the animation is over, then reads the dialog's layer and its content, which are animated
 * separately. A dismissal marks the dialog and calls back at once, but the dialog has left the
 * scene only once its animation is over, so a test that reads it after that holds a RefPtr to it.
 */
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "game/base/StringTable.h"
#include "game/ui/AlertDialog.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/DialogBase.h"
#include "game/ui/KPQButton.h"
#include "game/ui/PetDialog.h"
#include "tests/game/ui/UiSceneFixture.h"

using namespace game;

namespace {

constexpr float kScreenHeight = 1334.f;
const eng::Vec2 kCentre{375.f, 667.f};
// Further than every show and dismiss animation takes.
constexpr double kSettle = 0.5;

struct DialogSceneTest : uitest::UiScene {
    // Shows a 500 x 300 dialog, which settles over x 125 to 625 and y 517 to 817. The pointer
    // returned owns nothing, so hold a RefPtr before a dismissal if the dialog is read later.
    DialogBase* showPlain(int style, float delay = 0.f) {
        DialogBase* dialog = DialogBase::create({500.f, 300.f});
        dialog->doShow(style, delay);
        return dialog;
    }
    // A button on the scene beneath the dialogs, counting its clicks.
    KPQButton* addSceneButton() {
        KPQButton* button = KPQButton::create();
        button->setContentSize({200.f, 100.f});
        button->setPosition(kCentre);
        button->setCallBack([this](KPQButton*) { ++sceneClicks; });
        scene->addChild(button);
        return button;
    }
    int sceneClicks = 0;
};

} // namespace

TEST_F(DialogSceneTest, ADialogDismissedTwiceCallsBackOnceAndLeaves) {
    DialogBase* dialog = showPlain(DialogBase::kFade);
    // The scene lets go of the dialog when it leaves, and getParent is read after that.
    eng::RefPtr<DialogBase> keep(dialog);
    int calls = 0;
    dialog->setDismissCallback([&] { ++calls; });
    app.advance(kSettle);

    dialog->dismiss();
    EXPECT_EQ(calls, 1) << "the callback runs at once, not after the animation";
    dialog->dismiss(DialogBase::kShrink);
    dialog->dismiss();
    app.advance(kSettle);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(DialogSceneTest, ShowStylesStartOffAndSettleOnTheDimmedCentre) {
    struct Case {
        int style;
        eng::Vec2 start;
        float startScale;
        uint8_t startOpacity;
    };
    // The slides start a full screen height away: from the bottom at y = 667 - 1334 = -667, from
    // the top at 2001.
    const Case cases[] = {
        {DialogBase::kFromBottom, kCentre - eng::Vec2(0.f, kScreenHeight), 1.f, 255},
        {DialogBase::kFromTop, kCentre + eng::Vec2(0.f, kScreenHeight), 1.f, 255},
        {DialogBase::kFade, kCentre, 1.f, 0},
        {DialogBase::kPop, kCentre, 0.f, 255},
    };
    for (const Case& c : cases) {
        DialogBase* dialog = showPlain(c.style);
        eng::Node* content = dialog->getContent();
        EXPECT_EQ(dialog->getParent(), scene.get()) << c.style;
        EXPECT_EQ(dialog->getLocalZOrder(), DialogBase::kZOrder);
        EXPECT_EQ(dialog->getOpacity(), 0) << "the layer starts transparent";
        EXPECT_EQ(content->getPosition(), c.start) << c.style;
        EXPECT_FLOAT_EQ(content->getScale(), c.startScale) << c.style;
        EXPECT_EQ(content->getOpacity(), c.startOpacity) << c.style;

        app.advance(kSettle);
        EXPECT_EQ(dialog->getOpacity(), DialogBase::kDimOpacity) << c.style;
        EXPECT_EQ(content->getPosition(), kCentre) << c.style;
        EXPECT_FLOAT_EQ(content->getScale(), 1.f) << c.style;
        EXPECT_EQ(content->getOpacity(), 255) << c.style;
        dialog->removeFromParent();
    }
}

TEST_F(DialogSceneTest, PopOvershootsBeforeSettling) {
    DialogBase* dialog = showPlain(DialogBase::kPop);
    // 0.15 s falls on the overshoot; by kSettle the scale is back at 1, as the test of the show
    // styles checks.
    app.advance(0.15);
    EXPECT_NEAR(dialog->getContent()->getScale(), 1.1f, 0.01f);
}

TEST_F(DialogSceneTest, ShowWaitsForItsDelay) {
    DialogBase* dialog = showPlain(DialogBase::kFromBottom, 0.5f);
    // 0.4 s is still inside the delay of 0.5 s; 0.8 s leaves 0.3 s for the slide, which must be
    // over by then.
    app.advance(0.4);
    EXPECT_EQ(dialog->getOpacity(), 0);
    EXPECT_EQ(dialog->getContent()->getPosition(), kCentre - eng::Vec2(0.f, kScreenHeight));
    app.advance(0.4);
    EXPECT_EQ(dialog->getOpacity(), DialogBase::kDimOpacity);
    EXPECT_EQ(dialog->getContent()->getPosition(), kCentre);
}

TEST_F(DialogSceneTest, DismissStylesEndWhereTheyLeadAndRemoveTheDialog) {
    struct Case {
        int show;
        int dismiss;
        eng::Vec2 end;
        float endScale;
        uint8_t endOpacity;
    };
    const eng::Vec2 below = kCentre - eng::Vec2(0.f, kScreenHeight);
    const eng::Vec2 above = kCentre + eng::Vec2(0.f, kScreenHeight);
    const Case cases[] = {
        // The default reverses the show style.
        {DialogBase::kFromBottom, DialogBase::kDefault, below, 1.f, 255},
        {DialogBase::kFromTop, DialogBase::kDefault, above, 1.f, 255},
        {DialogBase::kPop, DialogBase::kDefault, kCentre, 0.f, 255},
        {DialogBase::kFade, DialogBase::kDefault, kCentre, 1.f, 0},
        // Explicit styles whatever the show style was.
        {DialogBase::kFade, DialogBase::kToBottom, below, 1.f, 255},
        {DialogBase::kFromBottom, DialogBase::kToTop, above, 1.f, 255},
        {DialogBase::kPop, DialogBase::kFadeOut, kCentre, 1.f, 0},
        {DialogBase::kFromTop, DialogBase::kShrink, kCentre, 0.f, 255},
    };
    for (const Case& c : cases) {
        // The reference keeps the dialog and its content readable after the removal, so the end
        // state can be compared with the row.
        eng::RefPtr<DialogBase> dialog(showPlain(c.show));
        // The show settles first, so every dismissal starts from the centre at scale 1 and full
        // opacity, and a value its style leaves alone ends as it was.
        app.advance(kSettle);
        dialog->dismiss(c.dismiss);
        app.advance(kSettle);
        eng::Node* content = dialog->getContent();
        EXPECT_EQ(content->getPosition(), c.end) << c.show << " " << c.dismiss;
        EXPECT_FLOAT_EQ(content->getScale(), c.endScale) << c.show << " " << c.dismiss;
        EXPECT_EQ(content->getOpacity(), c.endOpacity) << c.show << " " << c.dismiss;
        EXPECT_EQ(dialog->getOpacity(), 0);
        EXPECT_EQ(dialog->getParent(), nullptr) << c.show << " " << c.dismiss;
    }
}

TEST_F(DialogSceneTest, DefaultOutAnimationReversesTheShowStyles) {
    // Styles 0 to 3 pair with 5 to 8; 4, 8 and -1, which lie outside that range, give 7, the
    // reverse of style 2.
    const std::pair<int, int> cases[] = {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 7}, {8, 7}, {-1, 7}};
    for (auto [show, out] : cases)
        EXPECT_EQ(DialogBase::getDefaultOutAnimation(show), out) << show;
}

TEST_F(DialogSceneTest, ACancelableDialogClosesOnATouchOutsideItsContentOrTheBackKey) {
    DialogBase* dialog = showPlain(DialogBase::kFade);
    app.advance(kSettle);
    app.tap(kCentre);
    EXPECT_FALSE(dialog->isDismissed()) << "a touch on the content keeps it";
    // y = 100 lies below the content, whose lower edge is at 667 - 150 = 517.
    app.tap({375.f, 100.f});
    EXPECT_TRUE(dialog->isDismissed());

    // The back key closes the next one and never reaches the screen beneath.
    int screenBackKeys = 0;
    // Counts the back key on press and on release, so the dialog has to swallow both.
    auto* screenKeys = eng::EventListenerKeyboard::create();
    screenKeys->onKeyReleased = [&](eng::KeyCode key, eng::Event*) {
        screenBackKeys += key == eng::KeyCode::kBack;
    };
    screenKeys->onKeyPressed = [&](eng::KeyCode key, eng::Event*) {
        screenBackKeys += key == eng::KeyCode::kBack;
    };
    app.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(screenKeys, scene.get());
    DialogBase* second = showPlain(DialogBase::kFade);
    // This also lets the first dialog finish leaving, so the key meets only the second.
    app.advance(kSettle);
    app.pressBack();
    EXPECT_TRUE(second->isDismissed());
    EXPECT_EQ(screenBackKeys, 0);
    // The listener's callbacks hold a reference to the local counter, so it must go before the
    // test returns.
    app.director().getEventDispatcher()->removeEventListener(screenKeys);
}

TEST_F(DialogSceneTest, APetDialogIgnoresCancelButStillSwallowsEverything) {
    addSceneButton();
    PetDialog* dialog = DialogBase::show<PetDialog>(DialogBase::kFade, 0.f, nullptr, eng::Size(666.f, 400.f));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isCancelable());
    app.advance(kSettle);
    // Outside the content, where a cancelable dialog would close.
    app.tap({375.f, 100.f});
    app.pressBack();
    // The centre is over both the dialog and the button, so this is the tap that sceneClicks
    // judges.
    app.tap(kCentre);
    EXPECT_FALSE(dialog->isDismissed());
    EXPECT_EQ(sceneClicks, 0) << "the button beneath never hears a touch";
}

TEST_F(DialogSceneTest, ConfirmDialogAnswersOnceWithTheButtonsTag) {
    for (int answer : {ConfirmDialog::kLeft, ConfirmDialog::kRight}) {
        std::vector<int> results;
        ConfirmDialog* dialog = ConfirmDialog::show("Leave?", "Your progress is kept.", "NO", "YES",
                                                    [&](int r) { results.push_back(r); });
        eng::RefPtr<ConfirmDialog> keep(dialog);
        app.advance(kSettle);
        // Each button's tag is the answer it reports, so one value finds the button and checks the
        // result.
        eng::Node* button = dialog->getPanel()->getChildByTag(answer);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getContentSize(), eng::Size(266.f, 88.f));
        tapOn(button);
        tapOn(button); // during the closing animation
        EXPECT_EQ(results, std::vector<int>{answer});
        EXPECT_TRUE(dialog->isDismissed());
        // The callback holds a reference to this round's results, so the dialog has to be gone
        // before they are.
        app.advance(kSettle);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(DialogSceneTest, AlertDialogShowsOkAndClosesOnIt) {
    AlertDialog* dialog = AlertDialog::show("No internet", "Please check your network setting");
    ASSERT_NE(dialog, nullptr);
    app.advance(kSettle);
    KPQButton* ok = nullptr;
    // The button is found by type; of several, the last would win.
    for (const auto& child : dialog->getPanel()->getChildren())
        if (auto* button = dynamic_cast<KPQButton*>(child.get()))
            ok = button;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getText(), L_STR(135));
    // The panel holds the texts above the button and the dog above its top edge.
    EXPECT_GT(dialog->getPanel()->getContentSize().height, 106.f + 100.f);
    tapOn(ok);
    EXPECT_TRUE(dialog->isDismissed());
}
