// The first-run story drawn on the GL backend, step by step, in English and in Chinese: the text panel,
// the box puzzle, the dog out of its box with its bubble, the name dialog, the birthday dialog with an
// error frame, and the play button with its arrow. Each screen is checked where its art must show; with
// TESSALY_SHOT_DIR set every screen is also written there as "tutorial-LANG-STEP.png" to look at.
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/pethome/PetNameDialog.h"
#include "game/shell/SplashScene.h"
#include "game/tutorial/BirthDayDialog.h"
#include "game/tutorial/BoxPiece.h"
#include "game/tutorial/NumberField.h"
#include "game/tutorial/TutorialEntry.h"
#include "game/tutorial/TutorialScene.h"
#include "game/tutorial/WizardNextButton.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace game;
using testsupport::findNode;
using testsupport::OffscreenGL;

namespace {

// The pixel counts expected below are absolute numbers for this picture size; another size needs
// other thresholds.
constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// The test parameter is the language number. It is set before the scene is created, so that the
// scene's texts are made in that language.
class TutorialRender : public testsupport::ShellSceneFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        gl_ = OffscreenGL::open(kWidth, kHeight);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which therefore need not
        // check gl_ or story_ again. TearDown still runs.
        ASSERT_TRUE(gl_);
        Settings::setLang(GetParam());
        SplashScene::loadSharedSheets();
        story_ = dynamic_cast<TutorialScene*>(createTutorialScene());
        ASSERT_TRUE(story_);
        app->runScene(story_.get());
        app->advance(2.0);
    }
    // The scene is released before the base fixture takes down the app it ran in, and the language
    // chosen in SetUp is replaced so that it does not carry over into the next test.
    void TearDown() override {
        story_ = nullptr;
        Settings::setLang(-1);
        ShellSceneFixture::TearDown();
    }

    // Draws the running scene as it stands, without moving time on, so the caller has to advance
    // the app to the moment it wants. The returned image is what countIn() measures.
    eng::Image shoot(const std::string& step) {
        eng::Image image = OffscreenGL::renderScreen(*gl_, *app->runningScene(), kWidth, kHeight);
        const std::string lang = GetParam() == kLanguageChinese ? "zh" : "en";
        OffscreenGL::keepShot(image, "tutorial-" + lang + "-" + step);
        return image;
    }
    // Pixels of a node's box that match.
    static int countIn(const eng::Image& frame, const eng::Node* node,
                       const std::function<bool(eng::Color4B)>& match) {
        // The bounding box is in the parent's coordinates, so the parent converts its two corners
        // and the node must have one. World coordinates are then used directly as pixel positions.
        const eng::Rect box = node->getBoundingBox();
        const eng::Vec2 low = node->getParent()->convertToWorldSpace(box.origin);
        const eng::Vec2 high =
            node->getParent()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, box.size.height));
        int count = 0;
        // Clipping to the picture keeps the reads inside it: a box starting at -20 is counted from
        // 0, and one wholly outside counts 0.
        for (int y = std::max(0, int(low.y)); y < std::min(kHeight, int(high.y)); ++y)
            for (int x = std::max(0, int(low.x)); x < std::min(kWidth, int(high.x)); ++x)
                count += match(OffscreenGL::pixelAt(frame, x, y)) ? 1 : 0;
        return count;
    }
    // All three channels must be low, so a strong single colour does not count as text; alpha is
    // ignored.
    static bool dark(eng::Color4B c) { return c.r < 90 && c.g < 90 && c.b < 90; }
    static bool white(eng::Color4B c) { return c.r > 240 && c.g > 240 && c.b > 240; }
    // The wait gives the NEXT button time to fade in before the tap, and the tick lets the step it
    // starts take effect.
    void next() {
        app->advance(0.9);
        testsupport::tapNode(*app, story_->getNextButton());
        app->tick();
    }
    // Only the piece due next answers a drag, so this has to be called for 0, 1 and 2 in that
    // order.
    void dragPiece(int index) {
        BoxPiece* piece = story_->getPiece(index);
        app->drag(piece->getPosition(), piece->getDest());
        app->advance(0.3);
    }

    eng::Application* gl_ = nullptr;
    eng::RefPtr<TutorialScene> story_;
};

} // namespace

TEST_P(TutorialRender, EveryStepShowsItsArt) {
    // The text: dark text on the white panel, the NEXT capsule.
    eng::Image intro = shoot("1-intro");
    eng::Node* panel = story_->getChildByTag(TutorialScene::kIntroTag);
    ASSERT_TRUE(panel);
    EXPECT_GT(countIn(intro, panel, white), 100000) << "the panel";
    EXPECT_GT(countIn(intro, panel, dark), 2000) << "its text";
    EXPECT_GT(countIn(intro, story_->getNextButton(), white), 10000) << "the NEXT capsule";

    // The puzzle with one piece in place: the cardboard's colour shows at the placed piece.
    app->tap(getCenter());
    app->advance(0.5);
    dragPiece(0);
    eng::Image puzzle = shoot("2-puzzle");
    // Two shades of the cardboard are accepted, each with a tolerance of 10.
    auto cardboard = [](eng::Color4B c) {
        return testsupport::nearColor(c, {0xD9, 0xA0, 0x66, 0xFF}, 10) ||
               testsupport::nearColor(c, {0x9C, 0x5A, 0x33, 0xFF}, 10);
    };
    EXPECT_GT(countIn(puzzle, story_->getPiece(0), cardboard), 10000);
    EXPECT_GT(countIn(puzzle, story_->getPiece(2), cardboard), 10000) << "the piece still in its start";
    dragPiece(1);
    dragPiece(2);

    // The dog lands in its light and speaks.
    app->advance(1.5);
    shoot("3-dog");
    // The bubble comes only after the dog has played its way out of the box, so the second shot
    // needs this longer wait.
    app->advance(5.0);
    eng::Image bubble = shoot("4-message");
    ASSERT_TRUE(story_->getDog());
    EXPECT_GT(countIn(bubble, story_->getDog(), white), 5000) << "the dog and its bubble";

    // One tap for each of the dog's three messages; the name dialog opens after the last.
    for (int i = 0; i < 3; ++i)
        next();
    app->advance(0.6);
    ASSERT_TRUE(findNode<PetNameDialog>(story_.get()));
    shoot("5-name");
    findNode<PetNameDialog>(story_.get())->getEditView()->setText("Biscuit");
    testsupport::tapNode(*app, findNode<PetNameDialog>(story_.get())->getSaveButton());
    // Two more messages stand between the saved name and the birthday dialog.
    next();
    next();
    app->advance(0.6);
    BirthDayDialog* birthday = findNode<BirthDayDialog>(story_.get());
    ASSERT_TRUE(birthday);
    birthday->getMonthField()->setText("2");
    // 30 February does not exist, while the month and the year are fine, so only the day should
    // turn red.
    birthday->getDayField()->setText("30");
    birthday->getYearField()->setText("2001");
    testsupport::tapNode(*app, birthday->getSaveButton());
    app->tick();
    eng::Image dialog = shoot("6-birthday");
    auto red = [](eng::Color4B c) { return c.r > 220 && c.g < 130 && c.b < 130; };
    EXPECT_GT(countIn(dialog, birthday->getDayField(), red), 300) << "the day's error frame";
    // The month is held to a low limit rather than to zero, which leaves room for a few reddish
    // pixels that are not an error frame.
    EXPECT_LT(countIn(dialog, birthday->getMonthField(), red), 50) << "the month is right";
    EXPECT_GT(countIn(dialog, birthday->getSaveButton(), white), 500) << "the tick";

    // 28 is the last day of February 2001, so correcting the day alone lets the date be saved.
    birthday->getDayField()->setText("28");
    testsupport::tapNode(*app, birthday->getSaveButton());
    next();
    app->advance(1.0);
    ASSERT_TRUE(story_->getPlayButton());
    eng::Image play = shoot("7-play");
    EXPECT_GT(countIn(play, story_->getPlayButton(), white), 500);
}

// Runs the whole story once for each language. shoot() names everything but Chinese "en", so a
// third language added here would write over the English pictures unless that naming is extended
// too.
INSTANTIATE_TEST_SUITE_P(Languages, TutorialRender,
                         testing::Values(int(kLanguageEnglish), int(kLanguageChinese)));
