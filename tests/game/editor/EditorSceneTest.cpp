// Stories of a player in the level editor: drawing with the finger, undo and redo from the keyboard,
// cutting, trying the puzzle and coming back, and finding the draft again.
#include "game/editor/EditorScene.h"

#include "engine/platform/AsyncTaskPool.h"
#include "engine/render/ImageWriter.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Widget.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/ui/FirstUseTips.h"
#include "game/editor/AnimationTools.h"
#include "game/editor/ColorButton.h"
#include "game/editor/ColorTools.h"
#include "game/editor/DrawTools.h"
#include "game/editor/EditorHistory.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/FrameButton.h"
#include "game/editor/ImportDialog.h"
#include "game/editor/PngCanvas.h"
#include "game/bridge/HostCallbacks.h"
#include "game/editor/MaskBtton.h"
#include "game/editor/MoveTools.h"
#include "game/editor/ScissorTools.h"
#include "game/library/DraftData.h"
#include "game/library/LevelData.h"
#include "game/play/GameScene.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Toast.h"
#include "game/ui/UserNameDialog.h"
#include "game/ui/GoodEditView.h"
#include "game/online/AccountManager.h"
#include "game/online/User.h"
#include "game/shell/HomeScene.h"
#include "game/shell/ScreenDirectory.h"

#include "tests/support/NodeSearch.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

class EditorSceneTest : public testsupport::ShellSceneFixture {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        EditorHistory::shared().clear({});
        // The first-use tips are seen (their own test shows them).
        Settings::set(Settings::kEditHelp1, true);
        Settings::set(Settings::kEditHelp2, true);
    }
    EditorScene* openEditor() {
        EditorScene* editor = EditorScene::create(nullptr);
        EXPECT_TRUE(editor);
        app->runScene(editor);
        app->advance(0.5);
        return editor;
    }
    EditorScene* running() const { return dynamic_cast<EditorScene*>(app->runningScene()); }
    // One stroke of the finger through the centres of `cells`.
    void stroke(const std::vector<IVec2>& cells) {
        app->touchDown(cells.front().toGL());
        for (IVec2 cell : cells) {
            app->touchMove(cell.toGL() + eng::Vec2(5.f, -5.f));
            app->touchMove(cell.toGL());
        }
        app->touchUp(cells.back().toGL());
        app->tick();
    }
    void key(eng::KeyCode code) {
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        events->keyPressed(code);
        events->keyReleased(code);
        app->tick();
    }
    std::string toastText() const { return testsupport::toastText(app->runningScene()); }
    // A 4 x 3 block of cells from (2, 2).
    static std::vector<IVec2> rows() {
        std::vector<IVec2> cells;
        for (int y = 2; y < 5; ++y)
            for (int x = 2; x < 6; ++x)
                cells.push_back(y % 2 ? IVec2(7 - x, y) : IVec2(x, y));
        return cells;
    }
};

TEST_F(EditorSceneTest, DrawCutTryAndReturn) {
    EditorScene* editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->getCanvas().empty());

    // Twelve cells in one stroke: one undo step; the finger wiggling inside a cell paints it once.
    stroke(rows());
    EXPECT_EQ(editor->getCanvas().blockCount(), 12);
    EXPECT_EQ(editor->getBlocksNode()->getChildren().size(), 12u);
    EXPECT_EQ(EditorHistory::shared().undoCount(), 1u);
    key(eng::KeyCode::kUndo);
    EXPECT_TRUE(editor->getCanvas().empty());
    EXPECT_TRUE(editor->getBlocksNode()->getChildren().empty());
    key(eng::KeyCode::kRedo);
    EXPECT_EQ(editor->getCanvas().blockCount(), 12);

    // Next cuts automatically into the panel's 4 pieces.
    testsupport::tapNode(*app, editor->getNextButton());
    app->advance(0.5);
    ASSERT_EQ(editor->getMode(), EditorScene::kModeCut);
    EXPECT_TRUE(editor->getMaskLayer()->isVisible());
    EXPECT_EQ(editor->getCanvas().masks.size(), 12u);
    EXPECT_EQ(editor->getNextButton()->getText(), "Play");
    // Painting one piece by hand in mask colour 5.
    testsupport::tapNode(*app, editor->getScissorTools()->getMaskButton(5));
    stroke({{2, 2}, {3, 2}, {4, 2}, {5, 2}});
    EXPECT_EQ(editor->getCanvas().masks.at({5, 2}), 5);
    EXPECT_EQ(editor->getScissorTools()->getPieceCount(), int(editor->getCanvas().groups().size()));

    // Play: the trial opens in the puzzle scene.
    const EditorCanvas cut = editor->getCanvas();
    testsupport::tapNode(*app, editor->getNextButton());
    app->advance(1.5);
    auto* puzzle = dynamic_cast<GameScene*>(app->runningScene());
    ASSERT_TRUE(puzzle) << toastText();
    EXPECT_TRUE(puzzle->getLevel()->isTestPlay);
    EXPECT_EQ(puzzle->getLevel()->getBlockCount(), 12);
    EXPECT_EQ(puzzle->getAllShapes().size(), cut.groups().size());

    // Back from the trial: the same canvas, in drawing mode, its history still there.
    puzzle->back();
    app->advance(1.0);
    EditorScene* back = running();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getMode(), EditorScene::kModeDraw);
    EXPECT_EQ(back->getCanvas(), cut);
    EXPECT_TRUE(back->canUndo());
    EXPECT_TRUE(back->getLevel() && back->getLevel()->isTestPlay);

    // Leaving keeps the draft; a new editor (as after a restart) shows it again.
    back->onBack();
    app->advance(1.0);
    eng::AsyncTaskPool::getInstance().waitUntilIdle();
    nlohmann::json draft;
    ASSERT_TRUE(DraftData::load(draft));
    EXPECT_EQ(EditorCanvas::fromDraft(draft), cut);
    EditorScene* again = openEditor();
    EXPECT_EQ(again->getCanvas(), cut);
}

TEST_F(EditorSceneTest, RefusalsSayWhatIsWrongBeforeTheTrial) {
    EditorScene* editor = openEditor();
    stroke({{0, 0}, {1, 0}, {2, 0}});
    testsupport::tapNode(*app, editor->getNextButton());
    EXPECT_EQ(editor->getMode(), EditorScene::kModeDraw);
    EXPECT_EQ(toastText(), "Please draw 10 blocks at least");

    // A column of 10 cells: a piece of 9 rows is refused and pulses.
    std::vector<IVec2> column;
    for (int y = 0; y < 10; ++y)
        column.push_back({8, y});
    stroke(column);
    testsupport::tapNode(*app, editor->getNextButton());
    app->advance(0.5);
    ASSERT_EQ(editor->getMode(), EditorScene::kModeCut);
    testsupport::tapNode(*app, editor->getScissorTools()->getMaskButton(1));
    stroke({{0, 0}, {1, 0}, {2, 0}});
    testsupport::tapNode(*app, editor->getScissorTools()->getMaskButton(3));
    stroke(column);
    testsupport::tapNode(*app, editor->getScissorTools()->getMaskButton(2));
    stroke({{8, 9}}); // the column's top cell apart: the rest spans nine rows
    ASSERT_EQ(editor->getCanvas().groups().size(), 3u);
    testsupport::tapNode(*app, editor->getNextButton());
    EXPECT_EQ(toastText(), "Height of each shape should not exceed 8");
    EXPECT_FALSE(editor->getBlocksNode()->isVisible()) << "the offending piece pulses alone";
    app->advance(1.2);
    EXPECT_TRUE(editor->getBlocksNode()->isVisible());
    EXPECT_EQ(app->runningScene(), editor) << "no trial";

    // Piece count: − at 2 does nothing; + past the cutter's limit says so and keeps the count.
    ScissorTools* scissors = editor->getScissorTools();
    scissors->onPieceCountChanged(2);
    testsupport::tapNode(*app, scissors->getSubButton());
    EXPECT_EQ(scissors->getPieceCount(), 2);
    scissors->onPieceCountChanged(22);
    testsupport::tapNode(*app, scissors->getAddButton());
    EXPECT_EQ(scissors->getPieceCount(), 23);
    EXPECT_EQ(scissors->getCountLabel()->getString(), "23");
    EXPECT_EQ(toastText(), "auto cut failed");
}

TEST_F(EditorSceneTest, FramesEraserMoveOverlayAndMirror) {
    EditorScene* editor = openEditor();
    DrawTools* tools = editor->getDrawTools();
    stroke(rows());
    // The eraser is picked, then frame 2 is made: the eraser greys and colour 1 is chosen.
    testsupport::tapNode(*app, tools->getColorTools()->getButton(0));
    ASSERT_EQ(tools->getSelectedColor(), 0);
    testsupport::tapNode(*app, tools->getAnimationButton());
    testsupport::tapNode(*app, tools->getAnimationTools()->getButton(AnimationTools::kAdd));
    app->advance(0.5); // the list scrolls to the new frame
    EXPECT_EQ(editor->getFrameCount(), 2);
    EXPECT_EQ(editor->getAnimationFrameIndex(), 1);
    EXPECT_EQ(tools->getFrameLabel()->getString(), "2/2");
    EXPECT_EQ(tools->getSelectedColor(), 1);
    EXPECT_FALSE(tools->getColorTools()->isEraserEnabled());
    // On frame 2 a tap on an empty cell does nothing; a block is recoloured on this frame only.
    stroke({{10, 10}});
    EXPECT_FALSE(editor->getCanvas().find({10, 10}));
    stroke({{2, 2}});
    EXPECT_EQ(editor->getCanvas().find({2, 2})->colors, (std::vector<uint8_t>{1, 1}));
    testsupport::tapNode(*app, tools->getColorButton());
    testsupport::tapNode(*app, tools->getColorTools()->getButton(7));
    stroke({{2, 2}});
    EXPECT_EQ(editor->getCanvas().find({2, 2})->colors, (std::vector<uint8_t>{1, 7}));
    // Onion skin shows where this frame differs from the one before.
    editor->setOnionSkin(true);
    EXPECT_GT(editor->getOnionLayer()->getVertexCount(), 0u);
    testsupport::tapNode(*app, tools->getAnimationButton());
    testsupport::tapNode(*app, tools->getAnimationTools()->getFrameButton(0));
    EXPECT_EQ(editor->getOnionLayer()->getVertexCount(), 0u) << "nothing before the first frame";
    EXPECT_TRUE(tools->getColorTools()->isEraserEnabled());

    // While the move overlay shows, touches never paint; its arrows move the drawing.
    testsupport::tapNode(*app, tools->getMoveButton());
    ASSERT_TRUE(tools->getMoveTools() && tools->getMoveTools()->isVisible());
    stroke({{12, 12}});
    EXPECT_FALSE(editor->getCanvas().find({12, 12}));
    testsupport::tapNode(*app, tools->getMoveTools()->getArrow(kDirRight));
    EXPECT_TRUE(editor->getCanvas().find({6, 2}));
    testsupport::tapNode(*app, tools->getMoveTools()->getDoneButton());
    EXPECT_FALSE(tools->getMoveTools()->isVisible());

    // Mirror drawing about the vertical axis paints both halves in one stroke, one undo step.
    testsupport::tapNode(*app, editor->getMirrorButton());
    ASSERT_EQ(editor->getMirror(), 1);
    const size_t steps = EditorHistory::shared().undoCount();
    stroke({{0, 15}, {1, 15}});
    EXPECT_TRUE(editor->getCanvas().find({15, 15}));
    EXPECT_TRUE(editor->getCanvas().find({14, 15}));
    EXPECT_EQ(EditorHistory::shared().undoCount(), steps + 1);
    testsupport::tapNode(*app, editor->getUndoButton());
    EXPECT_FALSE(editor->getCanvas().find({15, 15}));
    EXPECT_FALSE(editor->getCanvas().find({0, 15}));
}

TEST_F(EditorSceneTest, DroppedPngIsPreviewedThenReplacesAndExportWritesFrames) {
    EditorScene* editor = openEditor();
    stroke({{0, 0}});
    // A picture exported elsewhere, dropped on the window: nothing changes until REPLACE.
    EditorCanvas picture;
    picture.blocks = {{{3, 3}, {4, 9}}, {{4, 3}, {5}}};
    picture.frameCount = 2;
    const std::string dropped = pathOf("dropped.png");
    ASSERT_TRUE(PngCanvas::exportImage(picture).save(dropped, eng::Image::Format::kPNG));
    Java_com_kpqplay_nimbo_Nimbo_onFileDropped(dropped.c_str());
    app->advance(0.5);
    ImportDialog* dialog = nullptr;
    for (const auto& child : editor->getChildren())
        if (auto* d = dynamic_cast<ImportDialog*>(child.get()))
            dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(editor->getCanvas().blockCount(), 1);
    testsupport::tapNode(*app, dialog->getReplaceButton());
    app->advance(0.5);
    EXPECT_EQ(editor->getCanvas().blockCount(), 2);
    EXPECT_EQ(editor->getCanvas().find({3, 3})->colors, (std::vector<uint8_t>{4, 9}));
    EXPECT_EQ(editor->getFrameCount(), 2);
    EXPECT_EQ(editor->getDrawTools()->getFrameLabel()->getString(), "1/2");
    key(eng::KeyCode::kUndo);
    EXPECT_EQ(editor->getCanvas().blockCount(), 1) << "the import is one undo step";
    key(eng::KeyCode::kRedo);

    // Something that is no PNG is refused with a message.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf("notes.png"), "just text"));
    Java_com_kpqplay_nimbo_Nimbo_onFileDropped(pathOf("notes.png").c_str());
    EXPECT_EQ(toastText(), "Only PNG pictures can be imported");

    // Export: frames side by side in export/ of the data directory, the path in a toast.
    testsupport::tapNode(*app, editor->getExportButton());
    eng::ImageWriter::getInstance().waitUntilIdle();
    app->tick();
    const std::string exported = eng::FileUtils::getInstance().getWritablePath() + "export/drawing.png";
    EXPECT_EQ(editor->getLastExportPath(), exported);
    EXPECT_NE(toastText().find(exported), std::string::npos);
    std::optional<std::string> bytes = eng::FileUtils::getInstance().readText(exported);
    ASSERT_TRUE(bytes);
    const PngImport back = PngCanvas::import(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    EXPECT_EQ(back.canvas.frameCount, 2);
    EXPECT_EQ(back.canvas.blockCount(), 2);

    // Once the editor is off screen it no longer hears dropped files: the game says where they go.
    app->runScene(eng::Scene::create());
    app->advance(0.5);
    Java_com_kpqplay_nimbo_Nimbo_onFileDropped(exported.c_str());
    EXPECT_EQ(toastText(), L_STR(710));
}

TEST_F(EditorSceneTest, FirstUseTipsWalkThroughTheControlsOnce) {
    Settings::set(Settings::kEditHelp1, false);
    Settings::set(Settings::kEditHelp2, false);
    EditorScene* editor = openEditor();
    FirstUseTips* layer = nullptr;
    for (const auto& child : editor->getChildren())
        if (auto* t = dynamic_cast<FirstUseTips*>(child.get()))
            layer = t;
    ASSERT_TRUE(layer);
    // Step one: the colour tab lifted above the dimming; it sits low on the screen, so the bubble goes
    // above it. Touches never reach the canvas meanwhile.
    KPQButton* colorTab = editor->getDrawTools()->getColorButton();
    EXPECT_EQ(colorTab->getParent(), layer);
    EXPECT_GT(layer->getBubble()->getPositionY(), colorTab->getPositionY());
    stroke({{3, 3}});
    EXPECT_TRUE(editor->getCanvas().empty());
    EXPECT_EQ(layer->getIndex(), 1);
    EXPECT_EQ(colorTab->getParent(), editor->getDrawTools()) << "back in its panel";
    app->tap({10.f, 10.f});
    app->tap({10.f, 10.f});
    // The Next button is in the upper half: the bubble goes below it with the arrow flipped.
    EXPECT_EQ(layer->getIndex(), 3);
    EXPECT_LT(layer->getBubble()->getPositionY(), editor->getNextButton()->getPositionY());
    ASSERT_TRUE(layer->getArrow());
    EXPECT_TRUE(static_cast<eng::Sprite*>(layer->getArrow())->isFlippedY());
    app->tap({10.f, 10.f});
    app->tick();
    EXPECT_TRUE(Settings::getBool(Settings::kEditHelp1, false));
    for (const auto& child : editor->getChildren())
        EXPECT_FALSE(dynamic_cast<FirstUseTips*>(child.get()));
    stroke({{3, 3}});
    EXPECT_EQ(editor->getCanvas().blockCount(), 1) << "painting works again";
    // A second editor shows no tips.
    EditorScene* again = openEditor();
    for (const auto& child : again->getChildren())
        EXPECT_FALSE(dynamic_cast<FirstUseTips*>(child.get()));
}

TEST_F(EditorSceneTest, OpensByNameOverHomeOnceThePlayerHasANickName) {
    HomeScene::installHomeFactory();
    // Without a nick name the name dialog comes first; a failed save keeps it, closing it opens nothing.
    std::string error;
    auto request = ScreenDirectory::find("editor", error);
    ASSERT_TRUE(request) << error;
    ASSERT_TRUE(ScreenDirectory::open(*request, error)) << error;
    app->advance(1.0);
    ASSERT_TRUE(dynamic_cast<HomeScene*>(app->runningScene()));
    UserNameDialog* dialog = nullptr;
    for (const auto& child : app->runningScene()->getChildren())
        if (auto* d = dynamic_cast<UserNameDialog*>(child.get()))
            dialog = d;
    ASSERT_TRUE(dialog);
    dialog->onSave();
    EXPECT_EQ(toastText(), "Please input your name");
    dialog->getField()->setText("Mia");
    dialog->onSave();
    app->advance(0.5);
    app->runUntilIdle();
    app->advance(0.5);
    EXPECT_FALSE(dialog->isDismissed()) << "the server could not be reached";
    dialog->dismiss();
    app->advance(0.5);
    EXPECT_FALSE(running());

    // With a name the editor opens at once, over home; Back returns there.
    eng::RefPtr<User> me(User::create(1001));
    me->name = "Mia";
    AccountManager::getInstance()->updateInfo(me.get());
    ASSERT_TRUE(ScreenDirectory::open(*request, error)) << error;
    app->advance(1.0);
    EditorScene* editor = running();
    ASSERT_TRUE(editor);
    EXPECT_EQ(SceneStack::size(), 1u);
    editor->onBack();
    app->advance(1.0);
    auto* home = dynamic_cast<HomeScene*>(app->runningScene());
    ASSERT_TRUE(home);
    // The "+" in the middle of the tab bar opens it too (the bar shows once the dog has a name).
    home->setTabHidden(false);
    app->tick();
    testsupport::tapNode(*app, home->getTabItems()[2]);
    app->advance(1.0);
    EXPECT_TRUE(running());
}

TEST_F(EditorSceneTest, FrameListPlaybackSpeedAndDeleting) {
    EditorScene* editor = openEditor();
    DrawTools* tools = editor->getDrawTools();
    AnimationTools* frames = tools->getAnimationTools();
    stroke(rows());
    tools->onTabClick(DrawTools::kTabAnimation);
    frames->addFrame();
    frames->addFrame();
    ASSERT_EQ(editor->getFrameCount(), 3);
    // Frame 3 recoloured; then "+" with frame 1 selected adds frame 4, a copy of frame 3.
    stroke({{2, 2}});
    frames->setSelectedFrame(frames->getFrameButton(0));
    app->advance(0.5);
    testsupport::tapNode(*app, frames->getAddFrameButton());
    EXPECT_EQ(editor->getFrameCount(), 4);
    EXPECT_EQ(editor->getAnimationFrameIndex(), 3);
    EXPECT_EQ(editor->getCanvas().find({2, 2})->colors, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(editor->getCanvas().find({2, 2})->colorAt(3), editor->getCanvas().find({2, 2})->colorAt(2));

    // Playback steps through the frames at the speed; three presses of speed come back to 0.5 s.
    frames->togglePlay();
    ASSERT_TRUE(frames->isPlaying());
    app->advance(0.51);
    EXPECT_EQ(editor->getAnimationFrameIndex(), 0);
    frames->adjustSpeed(); // 0.25 s
    EXPECT_FLOAT_EQ(editor->getSpeed(), 0.25f);
    EXPECT_TRUE(frames->isPlaying());
    app->advance(0.26);
    EXPECT_EQ(editor->getAnimationFrameIndex(), 1);
    frames->adjustSpeed();
    frames->adjustSpeed();
    EXPECT_FLOAT_EQ(editor->getSpeed(), 0.5f);
    // A touch on the canvas stops playback.
    stroke({{12, 15}});
    EXPECT_FALSE(frames->isPlaying());

    // Deleting asks first; DELETE removes the frame being edited.
    const int before = editor->getFrameCount();
    frames->delFrame();
    ConfirmDialog* ask = nullptr;
    for (const auto& child : editor->getChildren())
        if (auto* d = dynamic_cast<ConfirmDialog*>(child.get()))
            ask = d;
    ASSERT_TRUE(ask);
    app->advance(0.5);
    KPQButton* confirm = nullptr;
    std::function<void(eng::Node*)> find = [&](eng::Node* node) {
        if (auto* button = dynamic_cast<KPQButton*>(node); button && button->getTag() == ConfirmDialog::kLeft)
            confirm = button;
        for (const auto& child : node->getChildren())
            find(child.get());
    };
    find(ask);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->getText(), "DELETE");
    testsupport::tapNode(*app, confirm);
    EXPECT_EQ(editor->getFrameCount(), before - 1);
    EXPECT_EQ(tools->getFrameLabel()->getString(),
              std::to_string(editor->getAnimationFrameIndex() + 1) + "/" + std::to_string(before - 1));
    key(eng::KeyCode::kUndo);
    EXPECT_EQ(editor->getFrameCount(), before) << "deleting a frame is undone too";
}

} // namespace
