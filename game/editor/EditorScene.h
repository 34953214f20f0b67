#pragma once

#include "game/editor/EditorCanvas.h"
#include "game/editor/EditorHistory.h"
#include "game/ui/Stateful.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/DrawNode.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class DrawNode;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Node;
class Touch;
} // namespace eng

namespace game {

class Block;
class HoledBackdrop;
class DrawTools;
class KPQButton;
class LevelData;
class LevelDataSource;
class ScissorTools;

// The level editor: a 16 x 18 canvas of Blocks on the board grid, drawn in drawing mode (colours,
// frames, moving) and cut into pieces in cutting mode (mask colours by hand or the automatic cutter), with
// undo and redo, onion skin, mirror drawing and PNG import and export. Next goes from drawing to cutting;
// Play turns the canvas into a level for a trial play in the puzzle scene; coming back rebuilds the
// editor from its state. Unfinished work is kept in the draft file (DraftData), saved every 5 seconds
// when it changed and when the editor is left.
class EditorScene : public eng::Scene, public Stateful {
public:
    enum Mode { kModeDraw = 0, kModeCut = 1 };

    // A candidate piece: cells of one mask colour touching at a side or a corner.
    struct MaskShape {
        std::vector<IVec2> cells;
        uint8_t mask = 0;
        // One of the eight neighbours of `cell` is in the list.
        bool isConnected(IVec2 cell) const;
        bool isConnected(const MaskShape& other) const;
        int getHeight() const;
        IRect getBounds() const;
    };

    static constexpr float kAutoSaveSeconds = 5.f;
    static constexpr float kPushSeconds = 0.15f;
    static constexpr int kZTop = 100;
    static constexpr int kDefaultPieces = 4;
    static constexpr uint32_t kGridColor = 0xFF93ADD3;
    static constexpr float kGridLineWidth = 2.f;
    static constexpr uint32_t kBackdropColor = 0xFFD5E1F3;
    // The 22 mask colours (0xAARRGGBB).
    static uint32_t getMaskColor(int mask);

    // Opens a trial play of a generated level (the puzzle scene); installed at start-up.
    using TrialPlay = std::function<void(LevelData*)>;
    static void setTrialPlay(TrialPlay open);

    // The player's own levels in a new editor, pushed on the scene stack.
    static void showMine();
    static void show(LevelDataSource* source);
    // Runs `continuation` at once when the account has a nick name; otherwise asks for one first
    // (UserNameDialog) and runs it only when a name exists once the dialog closed.
    static void ensureUserName(std::function<void()> continuation);
    // A new editor: from `canvas` when given, else from `level`'s pieces when given, else from the draft.
    static EditorScene* create(LevelDataSource* source, LevelData* level = nullptr,
                               const EditorCanvas* canvas = nullptr);

    // --- what the tool panels call ---
    void setMode(int mode);
    int getMode() const { return mode_; }
    // Paint one cell with the chosen colour (mirrored cells too, with mirror drawing on).
    void drawBlockAt(IVec2 cell);
    void drawMaskAt(IVec2 cell);
    void autoCut(int pieceCount);
    void moveCanvas(int direction);
    void setAnimationFrame(int index, bool keepOutline);
    void addAnimationFrame();
    void delAnimationFrame();
    bool canAddFrame() const { return canvas_.blockCount() >= EditorCanvas::kMinBlocks; }
    int getAnimationFrameIndex() const { return frameIndex_; }
    int getFrameCount() const { return canvas_.frameCount; }
    void setSpeed(float seconds) { speed_ = seconds; }
    float getSpeed() const { return speed_; }

    // --- undo, onion skin, mirror, PNG ---
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void setOnionSkin(bool on);
    bool isOnionSkin() const { return onionSkin_; }
    // 0 off, 1 the vertical axis, 2 both axes.
    void setMirror(int axes);
    int getMirror() const { return mirror_; }
    // Reads a dropped file: refused with a toast when it is no PNG or too large, else a preview dialog
    // whose REPLACE makes it the canvas (one undo step).
    void importFile(const std::string& path);
    void importBytes(const std::vector<uint8_t>& bytes);
    // Replaces the canvas (one undo step); the import preview's REPLACE.
    void replaceCanvas(const EditorCanvas& canvas);
    // Writes export/<name>.png in the data directory; a toast shows the path when written.
    void exportPng();

    // The canvas as a trial level (and the editor's level from then on), or null with a toast saying
    // what is wrong.
    LevelData* genLevel();
    void saveDraft();
    bool loadDraft();
    void loadLevel(LevelData* level);
    SceneState* getState() override;
    // The first-use tips of the drawing panel (0) or the cutting panel (1), once per installation, 0.4 s
    // after being asked for.
    void showTipsIfNeed(int type);
    void onBack();
    void onNext();

    const EditorCanvas& getCanvas() const { return canvas_; }
    std::vector<MaskShape> genShapes() const;
    Block* findBlockAt(IVec2 cell) const;
    eng::Node* getBlocksNode() const { return blocksNode_.get(); }
    HoledBackdrop* getBackdrop() const { return backdrop_.get(); }
    eng::DrawNode* getMaskLayer() const { return maskLayer_.get(); }
    eng::DrawNode* getOutlineLayer() const { return outlineLayer_.get(); }
    eng::DrawNode* getOnionLayer() const { return onionLayer_.get(); }
    DrawTools* getDrawTools() const { return drawTools_.get(); }
    ScissorTools* getScissorTools() const { return scissorTools_.get(); }
    KPQButton* getNextButton() const { return nextButton_.get(); }
    KPQButton* getBackButton() const { return backButton_.get(); }
    KPQButton* getUndoButton() const { return undoButton_.get(); }
    KPQButton* getRedoButton() const { return redoButton_.get(); }
    KPQButton* getOnionButton() const { return onionButton_.get(); }
    KPQButton* getMirrorButton() const { return mirrorButton_.get(); }
    KPQButton* getExportButton() const { return exportButton_.get(); }
    LevelData* getLevel() const { return level_.get(); }
    bool isDirty() const { return dirty_; }
    // The last file written by exportPng.
    const std::string& getLastExportPath() const { return lastExportPath_; }

    void onEnter() override;
    void onExit() override;

protected:
    EditorScene() = default;
    ~EditorScene() override;
    bool init(LevelDataSource* source, LevelData* level, const EditorCanvas* canvas);

private:
    EditorSnapshot snapshot() const { return {canvas_, frameIndex_}; }
    // Shows the canvas again after a change of many cells (undo, move, frames, load).
    void rebuildBlocks();
    void syncBlock(IVec2 cell);
    void drawMasks();
    void drawOutline();
    void drawOnionSkin();
    void drawMirrorAxes();
    void updateUndoButtons();
    void afterChange(bool outlineToo);
    void restore(const EditorSnapshot& state);
    bool checkShapeHeight(const CanvasProblem& problem);
    void handleTouch(eng::Touch* touch);
    void createTopBar();
    // The grid's lines, exactly, while they show at full opacity on whole points over the unmoved backdrop.
    void addGridHoles(std::vector<eng::Rect>& holes) const;
    void showToast(int text);

    EditorCanvas canvas_;
    EditorHistory& history_ = EditorHistory::shared();
    LevelDataSource* source_ = nullptr;
    eng::RefPtr<LevelData> level_;
    int mode_ = kModeDraw;
    bool dirty_ = false;
    bool outlineDirty_ = true;
    bool outlineShown_ = false;
    int frameIndex_ = 0;
    float speed_ = 0.5f;
    bool onionSkin_ = false;
    int mirror_ = 0;
    bool hasLastCell_ = false;
    IVec2 lastCell_;
    std::string lastExportPath_;

    eng::RefPtr<eng::Node> canvasRoot_;
    eng::RefPtr<eng::DrawNode> grid_;
    eng::RefPtr<HoledBackdrop> backdrop_;
    eng::RefPtr<eng::Node> blocksNode_;
    eng::RefPtr<eng::DrawNode> maskLayer_;
    eng::RefPtr<eng::DrawNode> outlineLayer_;
    eng::RefPtr<eng::DrawNode> onionLayer_;
    eng::RefPtr<eng::DrawNode> mirrorLayer_;
    eng::RefPtr<eng::Node> pulseLayer_;
    eng::RefPtr<KPQButton> backButton_;
    eng::RefPtr<KPQButton> nextButton_;
    eng::RefPtr<KPQButton> undoButton_;
    eng::RefPtr<KPQButton> redoButton_;
    eng::RefPtr<KPQButton> onionButton_;
    eng::RefPtr<KPQButton> mirrorButton_;
    eng::RefPtr<KPQButton> exportButton_;
    eng::RefPtr<DrawTools> drawTools_;
    eng::RefPtr<ScissorTools> scissorTools_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    // The drop handler the editor replaces while it is on screen.
    std::function<void(const std::string&)> previousDrop_;
};

} // namespace game
