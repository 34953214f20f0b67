// The kit's dialogs and overlays drawn on the GL backend over a home-coloured screen: the dim darkens what
// lies beneath by its own amount, panels, buttons, dots and marks show their colours where the nodes say.
// With TESSALY_SHOT_DIR set, every checked screen is also written there as "kit-NAME.png" to look at.
#include "engine/scene/Scene.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/ui/AlertDialog.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/DialogBase.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LangDialog.h"
#include "game/ui/LangOption.h"
#include "game/ui/LoadingView.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/TextButton.h"
#include "game/ui/TipsArrow.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"
#include "tests/support/BackdropRenderFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace game;
using testsupport::OffscreenGL;

namespace {

// What `under` looks like beneath black of that opacity. The product is worked out as an int and
// divided before the cast, so it does not overflow and rounds down: 200 at opacity 102 gives 200 *
// 153 / 255 = 120. The result is opaque, as a screen pixel is.
eng::Color4B dimmed(eng::Color4B under, uint8_t alpha) {
    auto channel = [alpha](uint8_t c) { return uint8_t(c * (255 - alpha) / 255); };
    return {channel(under.r), channel(under.g), channel(under.b), 255};
}

std::string describe(eng::Color4B c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Whether a colour is close to white, as glyphs of white text are at their core.
bool isWhitish(eng::Color4B c) {
    return c.r > 235 && c.g > 235 && c.b > 235;
}

// The tests show a part of the kit, advance the app's clock to a chosen moment, take an image with
// shoot and compare single pixels or pixel counts with the expected colours. Many sample points
// are derived from the nodes, so they follow a panel or button that moves. Points count from the
// lower left, so (20, 20) is a corner the dialogs' panels leave free.
class KitRender : public testsupport::BackdropRenderFixture {
protected:
    KitRender() : BackdropRenderFixture("kit") {}
    // The waiting test leaves its dialog open, so it is closed here, before the base fixture is
    // torn down. This runs after every test, also those that opened none.
    void TearDown() override {
        WaitingDialog::dismiss();
        BackdropRenderFixture::TearDown();
    }

    // A mismatch does not stop the test, so one run reports every wrong point, each named by
    // `what`. Callers pass a tolerance of 2 for plain white and 12 for button faces.
    static void expectColour(const eng::Image& frame, eng::Vec2 point, eng::Color4B expected,
                             const char* what, int tolerance = 6) {
        eng::Color4B actual = at(frame, point);
        EXPECT_TRUE(testsupport::nearColor(actual, expected, tolerance))
            << what << " at (" << point.x << ", " << point.y << "): " << describe(actual) << ", expected "
            << describe(expected);
    }
    // Counts the pixels of a node's box within a few steps of `colour`.
    static int pixelsNear(const eng::Image& frame, const eng::Node* node, eng::Color4B colour) {
        return OffscreenGL::countInBox(
            frame, *node, [colour](eng::Color4B c) { return testsupport::nearColor(c, colour, 8); });
    }
    // Counts the whitish pixels of a node's box: its white text.
    static int whitePixelsIn(const eng::Image& frame, const eng::Node* node) {
        return OffscreenGL::countInBox(frame, *node, isWhitish);
    }
    // Null when no child has the tag or the child is no KPQButton, so callers assert before they
    // use it.
    static KPQButton* buttonOn(eng::Node* parent, int tag) {
        return dynamic_cast<KPQButton*>(parent->getChildByTag(tag));
    }
};

const eng::Color4B kPanelBlue{0x6E, 0x8C, 0xFF, 0xFF};
// Also the colour of a selected tab's title.
const eng::Color4B kButtonBlue{0x30, 0xAA, 0xFF, 0xFF};
const eng::Color4B kButtonGray{0xB4, 0xC0, 0xD6, 0xFF};
const eng::Color4B kWhite{255, 255, 255, 255};

} // namespace

TEST_F(KitRender, AlertPopsInOnTheDimmedScreenWithItsButtonAndText) {
    AlertDialog* dialog = AlertDialog::show("No internet", "Please check your network setting");
    ASSERT_NE(dialog, nullptr);
    // 0.1 s is early enough to catch the fade. Both bounds below are needed: the corner must be
    // darker than the bare screen and still more than 10 steps lighter than the final dim.
    app->advance(0.1);
    eng::Image popping = shoot("alert-popping");
    // Part way: the dim is fading in, lighter than it ends.
    eng::Color4B corner = at(popping, {20.f, 20.f});
    EXPECT_GT(corner.b, dimmed(kBackdrop, DialogBase::kDimOpacity).b + 10) << describe(corner);
    EXPECT_LT(corner.b, kBackdrop.b) << describe(corner);

    app->advance(0.5);
    eng::Image shown = shoot("alert");
    expectColour(shown, {20.f, 20.f}, dimmed(kBackdrop, DialogBase::kDimOpacity), "dimmed screen");
    eng::Node* panel = dialog->getPanel();
    eng::Vec2 panelLeft = panel->convertToWorldSpace({40.f, panel->getContentSize().height * 0.5f});
    expectColour(shown, panelLeft, kPanelBlue, "panel");
    KPQButton* ok = nullptr;
    for (const auto& child : panel->getChildren())
        if (auto* button = dynamic_cast<KPQButton*>(child.get()))
            ok = button;
    ASSERT_NE(ok, nullptr);
    // 200 points left of the centre, to sample the face and not a letter of the title.
    expectColour(shown, worldCentre(ok) - eng::Vec2(200.f, 0.f), kButtonBlue, "OK button face", 12);
    EXPECT_GT(whitePixelsIn(shown, ok), 100) << "the button's white title";
}

TEST_F(KitRender, ConfirmShowsTheGreyAndTheBlueAnswer) {
    ConfirmDialog* dialog = ConfirmDialog::show("CONFIRM", "Are you sure to exit?", "YES", "NO", [](int) {});
    ASSERT_NE(dialog, nullptr);
    app->advance(0.5);
    eng::Image shown = shoot("confirm");
    KPQButton* left = buttonOn(dialog->getPanel(), ConfirmDialog::kLeft);
    KPQButton* right = buttonOn(dialog->getPanel(), ConfirmDialog::kRight);
    ASSERT_TRUE(left && right);
    // With buttons 266 wide, 100 points outwards from the centre stay 33 inside the edge and off
    // the text.
    expectColour(shown, worldCentre(left) - eng::Vec2(100.f, 0.f), kButtonGray, "left button", 12);
    expectColour(shown, worldCentre(right) + eng::Vec2(100.f, 0.f), kButtonBlue, "right button", 12);
    EXPECT_GT(whitePixelsIn(shown, dialog->getPanel()), 2000) << "title, message and button texts";
}

TEST_F(KitRender, EveryShowStyleStartsOffTheCentreAndEndsOnIt) {
    struct Case {
        int style;
        const char* name;
        // How long after the show the midway frame is taken: before its animation ends.
        double midway;
        // Whether the panel moves in from below (-1) or above (1), or stays in place (0).
        float from;
    };
    const Case cases[] = {
        {DialogBase::kFromBottom, "from-bottom", 0.1, -1.f},
        {DialogBase::kFromTop, "from-top", 0.1, 1.f},
        {DialogBase::kFade, "fade", 0.05, 0.f},
        {DialogBase::kPop, "pop", 0.1, 0.f},
    };
    const eng::Vec2 centre(375.f, 667.f);
    // Inside the 500-point panel; outside it while it pops up small.
    const eng::Vec2 panelEdge(150.f, 667.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<DialogBase> dialog(DialogBase::create({500.f, 300.f}));
        dialog->doShow(c.style);
        app->advance(c.midway);
        eng::Image midway = shoot(std::string("show-") + c.name + "-midway");
        if (c.from != 0.f) {
            float y = dialog->getContent()->getPositionY();
            // The panel reaches 150 from its middle, so when more than 160 away it leaves the
            // centre free by at least 10. `from` turns both directions into a positive distance:
            // from below at y = 500, (500 - 667) * -1 = 167. It is an assert because the pixel
            // checks after it mean nothing otherwise.
            ASSERT_GT((y - 667.f) * c.from, 160.f) << "still on its way";
            EXPECT_FALSE(isWhitish(at(midway, centre))) << "the centre shows the screen beneath";
            expectColour(midway, {375.f, y}, kWhite, "panel on its way", 2);
        } else {
            // The point lies 225 from the centre and the panel reaches 250, so the pop leaves it
            // free while the scale is below 225 / 250 = 0.9. In the fade the panel covers it but
            // is not yet opaque.
            EXPECT_FALSE(isWhitish(at(midway, panelEdge)))
                << "faded or still small: " << describe(at(midway, panelEdge));
        }
        app->advance(0.5);
        eng::Image settled = shoot(std::string("show-") + c.name);
        expectColour(settled, centre, kWhite, "panel", 2);
        expectColour(settled, panelEdge, kWhite, "panel edge", 2);
        expectColour(settled, {20.f, 20.f}, dimmed(kBackdrop, DialogBase::kDimOpacity), "dim");
        dialog->dismiss();
        app->advance(0.5);
        // The whole dialog is gone, dim included: the centre has the bare colour, not the dimmed
        // one. This also leaves an empty screen for the next style.
        expectColour(shoot(std::string("dismissed-") + c.name), centre, kBackdrop, "the screen again");
    }
}

TEST_F(KitRender, WaitingDimsLightlyAndLightsItsDotsInTurn) {
    WaitingDialog* waiting = WaitingDialog::show(WaitingDialog::kBlockTouches);
    ASSERT_NE(waiting, nullptr);
    // The number of lit dots depends on this time, so change it together with the 3 in the loop.
    app->advance(0.5); // three dots lit
    eng::Image frame = shoot("waiting");
    expectColour(frame, {20.f, 20.f}, dimmed(kBackdrop, WaitingDialog::kDimOpacity), "light dim");
    LoadingView* loading = nullptr;
    for (const auto& child : waiting->getChildren())
        if (auto* view = dynamic_cast<LoadingView*>(child.get()))
            loading = view;
    ASSERT_NE(loading, nullptr);
    const eng::Color4B dim = dimmed(kBackdrop, WaitingDialog::kDimOpacity);
    for (int i = 0; i < LoadingView::kDotCount; ++i) {
        eng::Color4B dot = at(frame, worldCentre(loading->getDot(i)));
        // A dot counts as unlit when its centre cannot be told from the dimmed screen, within 6
        // steps; anything else there counts as lit.
        bool lit = !testsupport::nearColor(dot, dim, 6);
        EXPECT_EQ(lit, i < 3) << "dot " << i << ": " << describe(dot);
    }
}

TEST_F(KitRender, ToastShowsWhiteTextOnItsDarkBoxLowOnTheScreen) {
    eng::Node* toast = Toast::show("Copied to the clipboard");
    ASSERT_NE(toast, nullptr);
    app->advance(0.5);
    eng::Image frame = shoot("toast");
    // The box's left cap, beside the text: dark, with a little of the screen through it.
    eng::Vec2 box = toast->convertToWorldSpace({20.f, toast->getContentSize().height * 0.5f});
    eng::Color4B inside = at(frame, box);
    EXPECT_LT(inside.r, 80) << describe(inside);
    EXPECT_LT(inside.b, 120) << describe(inside);
    EXPECT_GT(whitePixelsIn(frame, toast), 200) << "the white text";
    expectColour(frame, {375.f, 667.f}, kBackdrop, "nothing dims the screen");
}

TEST_F(KitRender, LanguageDialogMarksTheCurrentLanguageInBothLanguages) {
    for (int language : {kLanguageChinese, kLanguageEnglish}) {
        // Set before the dialog is built, so that its rows mark this language.
        Settings::setLang(language);
        LangDialog* dialog = LangDialog::show();
        ASSERT_NE(dialog, nullptr);
        app->advance(0.5);
        eng::Image frame = shoot(language == kLanguageChinese ? "lang-zh" : "lang-en");
        for (LangOption* row : dialog->getOptions()) {
            // The selector's blue disc at the right end of the row, beside its white tick.
            eng::Vec2 mark =
                row->convertToWorldSpace({LangOption::kWidth - 60.f, LangOption::kHeight * 0.5f - 12.f});
            eng::Color4B colour = at(frame, mark);
            // Off the tick the mark is blue, and a row without one is white there, so not being
            // whitish means marked.
            bool marked = !isWhitish(colour);
            EXPECT_EQ(marked, row->getLanguage() == language)
                << "row " << row->getLanguage() << " in language " << language << ": " << describe(colour);
        }
        expectColour(frame, worldCentre(dialog->getOkButton()) - eng::Vec2(250.f, 0.f), kButtonBlue, "OK",
                     12);
        // Taken off at once, without the closing animation, so the next round's dialog stands
        // alone in its image.
        dialog->removeFromParent();
    }
}

TEST_F(KitRender, AListScreenShowsItsBarTabsFieldAndArrow) {
    NavigationBar* bar = NavigationBar::create();
    bar->setBackButton("Back", [] {});
    bar->setTitle("Levels");
    bar->setRightButton("dialog/close.png", [] {});
    screen_->addChild(bar);

    TextButton* tabs[2] = {TextButton::create("Newest", {240.f, 80.f}),
                           TextButton::create("Best", {240.f, 80.f})};
    for (int i = 0; i < 2; ++i) {
        // The tabs take x 125 to 365 and 385 to 625, so their boxes do not overlap and a count in
        // one finds nothing of the other.
        tabs[i]->setPosition(375.f + (i == 0 ? -130.f : 130.f), 1150.f);
        screen_->addChild(tabs[i]);
    }
    tabs[0]->setSelected(true);
    tabs[1]->showRedPoint(true);

    GoodEditView* field = GoodEditView::create({560.f, 80.f});
    field->setPosition(375.f, 900.f);
    field->setPlaceHolder("Name your dog");
    field->setMaxLength(12);
    screen_->addChild(field);

    KPQButton* play = KPQButton::create();
    play->setBackground("btn/bg_green.png", eng::Rect(30, 30, 4, 4));
    play->setContentSize({510.f, 106.f});
    play->enableBold();
    play->setText("PLAY", 44.f);
    play->setPosition(375.f, 400.f);
    screen_->addChild(play);
    TipsArrow* arrow = TipsArrow::create();
    ASSERT_NE(arrow, nullptr);
    screen_->addChild(arrow);
    arrow->showAt(play, TipsArrow::kAbove);
    app->tick();

    eng::Image frame = shoot("list-screen");
    // Sampled 10 and 120 points below the top: the bar has to reach the first and end before the
    // second.
    expectColour(frame, {375.f, 1334.f - 10.f}, kWhite, "navigation bar", 2);
    expectColour(frame, {375.f, 1334.f - 120.f}, kBackdrop, "below the bar", 8);
    // Only the selected tab's title is blue.
    EXPECT_GT(pixelsNear(frame, tabs[0], kButtonBlue), 100);
    // Zero holds only because neither the tab's own title nor the screen behind it is within 8
    // steps of that blue.
    EXPECT_EQ(pixelsNear(frame, tabs[1], kButtonBlue), 0);
    // The red dot at the top right of the second tab.
    eng::Vec2 dot = tabs[1]->convertToWorldSpace({232.f, 72.f});
    eng::Color4B red = at(frame, dot);
    EXPECT_GT(red.r, 200) << describe(red);
    EXPECT_LT(red.g, 120) << describe(red);
    // The field's pale inside and its frame line.
    expectColour(frame, {375.f + 150.f, 900.f}, {0xF4, 0xF7, 0xFC, 0xFF}, "field inside", 4);
    // The field is 80 high, so its upper edge is at 940 and this point lies 1.5 below it, on the
    // line.
    expectColour(frame, {375.f, 900.f + 38.5f}, {0xC6, 0xD3, 0xEA, 0xFF}, "field frame", 10);
    // The arrow's orange body above the button.
    eng::Color4B body = at(frame, arrow->getPosition());
    EXPECT_GT(body.r, 220) << describe(body);
    EXPECT_LT(body.b, 80) << describe(body);
}
