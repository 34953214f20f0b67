/*
 * Exercises the overlays that sit on top of a running scene: the waiting dialog, the row of
 * loading dots and the toast. Each test works on the scene and headless app of the UiScene fixture
 * and advances time by hand, so that opacity and parentage can be read at exact moments. The
 * waiting dialog is reached through static calls only, so the fixture dismisses it after each
 * test.
 */
#include "engine/nodes/Label.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LoadingView.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"
#include "tests/game/ui/UiSceneFixture.h"

using namespace game;

namespace {

struct OverlaySceneTest : uitest::UiScene {
    void TearDown() override {
        // Runs before the base teardown, while the scene the dialog hangs on still exists. The
        // first two tests end with a dialog showing, and show() refuses a second one while the
        // first is up.
        WaitingDialog::dismiss();
        UiScene::TearDown();
    }
    // Looks at direct children only and adds 1 for each match, so a duplicate overlay gives 2,
    // where a lookup by tag would still find just one.
    int countTagged(int tag) const {
        int count = 0;
        for (const auto& child : scene->getChildren())
            count += child->getTag() == tag;
        return count;
    }
};

} // namespace

TEST_F(OverlaySceneTest, ASecondWaitingDialogIsIgnored) {
    WaitingDialog* first = WaitingDialog::show(WaitingDialog::kBlockTouches);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), scene.get());
    EXPECT_EQ(first->getLocalZOrder(), WaitingDialog::kZOrder);
    EXPECT_EQ(first->getOpacity(), WaitingDialog::kDimOpacity);
    EXPECT_TRUE(WaitingDialog::isShowing());

    // The refusal does not depend on the mode: the dialog showing blocks touches, the one asked
    // for would let them pass. Callers have to expect nullptr.
    EXPECT_EQ(WaitingDialog::show(WaitingDialog::kPassTouches), nullptr);
    EXPECT_EQ(countTagged(WaitingDialog::kTag), 1);

    WaitingDialog::dismiss();
    EXPECT_FALSE(WaitingDialog::isShowing());
    EXPECT_EQ(countTagged(WaitingDialog::kTag), 0);
    EXPECT_NE(WaitingDialog::show(WaitingDialog::kPassTouches), nullptr)
        << "a new one may show once it is gone";
}

TEST_F(OverlaySceneTest, OnlyTheBlockingWaitingDialogKeepsTouchesFromTheScene) {
    int clicks = 0;
    KPQButton* button = KPQButton::create();
    button->setContentSize({200.f, 100.f});
    button->setPosition(375.f, 667.f);
    button->setCallBack([&](KPQButton*) { ++clicks; });
    scene->addChild(button);

    // The button stays the same in both halves, so only the dialog's mode can make the difference
    // between 0 clicks and 1. Without the dismiss() in between, the second show() would be ignored
    // and the blocking dialog would stay.
    WaitingDialog::show(WaitingDialog::kBlockTouches);
    tapOn(button);
    EXPECT_EQ(clicks, 0);
    WaitingDialog::dismiss();

    WaitingDialog::show(WaitingDialog::kPassTouches);
    tapOn(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OverlaySceneTest, LoadingDotsLightUpInTurnAndGoOutTogether) {
    LoadingView* view = LoadingView::create();
    scene->addChild(view);
    EXPECT_EQ(view->getPosition(), eng::Vec2(375.f, 667.f));
    EXPECT_EQ(view->getContentSize(), eng::Size(480.f, 190.f));
    // Turns the row into a string: * for an opaque dot, . for a transparent one and ~ for anything
    // in between.
    auto lit = [&] {
        std::string dots;
        for (int i = 0; i < LoadingView::kDotCount; ++i)
            dots += view->getDot(i)->getOpacity() == 255 ? '*'
                    : view->getDot(i)->getOpacity() == 0 ? '.'
                                                         : '~';
        return dots;
    };
    EXPECT_EQ(lit(), ".....");
    // Each number is a wait after the previous entry, not a time since the start: the dots are
    // read at 0.1, 0.3, 0.5, 0.7, 0.9, 1.27 and 1.4 s.
    const std::pair<double, const char*> timeline[] = {
        {0.1, "*...."},  {0.2, "**..."}, {0.2, "***.."},
        {0.2, "****."},  {0.2, "*****"}, {0.37, "~~~~~"}, // 1.27 s: every dot is going out
        {0.13, "*...."},                                  // 1.4 s: the next cycle
    };
    for (auto [seconds, expected] : timeline) {
        app.advance(seconds);
        EXPECT_EQ(lit(), expected);
    }
}

TEST_F(OverlaySceneTest, AToastFadesInStaysAndLeaves) {
    eng::Node* toast = Toast::show("Saved");
    ASSERT_NE(toast, nullptr);
    // Keeps the toast alive after it has left the scene, so that its null parent can still be read
    // at the end.
    eng::RefPtr<eng::Node> keep(toast);
    EXPECT_EQ(toast->getParent(), scene.get());
    EXPECT_EQ(toast->getLocalZOrder(), Toast::kZOrder);
    EXPECT_EQ(toast->getPosition(), eng::Vec2(375.f, 1334.f / 4.f));
    EXPECT_EQ(toast->getOpacity(), 0);
    // Read at 0.3 s, wholly opaque; at 1.3 s, already fading; at 1.5 s, off the scene.
    app.advance(0.3);
    EXPECT_EQ(toast->getOpacity(), 255);
    app.advance(1.0);
    EXPECT_LT(toast->getOpacity(), 255);
    app.advance(0.2);
    EXPECT_EQ(toast->getParent(), nullptr);
}

TEST_F(OverlaySceneTest, AToastWrapsLongTextAndFramesItAndReplacesTheOneShowing) {
    // Held by reference because the next show() takes this toast off the scene, and its label is
    // measured after that.
    eng::RefPtr<eng::Node> shortToast = Toast::show("Hi");
    app.advance(0.5);
    eng::RefPtr<eng::Node> longToast =
        Toast::show("This message is much too long to fit on one line of the toast box");
    EXPECT_EQ(shortToast->getParent(), nullptr) << "texts never print over each other";
    EXPECT_EQ(longToast->getParent(), scene.get());
    EXPECT_EQ(longToast->getOpacity(), 0) << "the new one fades in as usual";
    auto* shortLabel = dynamic_cast<eng::Label*>(shortToast->getChildren().front().get());
    auto* longLabel = dynamic_cast<eng::Label*>(longToast->getChildren().front().get());
    ASSERT_TRUE(shortLabel && longLabel);
    EXPECT_LT(shortLabel->getContentSize().width, Toast::kMaxTextWidth);
    EXPECT_LE(longLabel->getContentSize().width, Toast::kMaxTextWidth);
    // More than one and a half times the height of the one-line label means the long text was
    // broken into two lines or more.
    EXPECT_GT(longLabel->getContentSize().height, shortLabel->getContentSize().height * 1.5f);
    for (eng::Node* toast : {shortToast.get(), longToast.get()}) {
        eng::Size text = toast->getChildren().front()->getContentSize();
        // The box follows its text: a label of 100 x 30 gives a toast of 220 x 70.
        EXPECT_EQ(toast->getContentSize(), eng::Size(text.width + 120.f, text.height + 40.f));
    }
}

TEST_F(OverlaySceneTest, NoToastWithoutItsArt) {
    // The frame cache is shared by the whole process, so the last line loads the file again for
    // later tests. The checks in between use EXPECT, which carries on after a failure, so the
    // reload is still reached.
    eng::SpriteFrameCache::getInstance().removeSpriteFramesFromFile("res/v2.plist");
    EXPECT_EQ(Toast::show("Saved"), nullptr);
    EXPECT_EQ(scene->getChildren().size(), 0u);
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
}
