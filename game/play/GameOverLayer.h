#pragma once

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/ui/RayLight.h"

#include <string>
#include <utility>
#include <vector>

namespace eng {
class ClippingNode;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class LayerColor;
} // namespace eng

namespace game {

class CutOutNode;
class DialogBase;
class GameScene;
class KPQButton;
class LevelData;

// The result screen over a solved puzzle: a coloured background growing out of the centre behind the
// zoomed picture, a turning light, the level's name, and the way on that fits where the level came
// from. A packaged level shows the clear time against the world's average, the level tool bar and a
// "CONTINUE" button to the next level; any other level its share, like (or, for the player's own level,
// delete) and comment buttons and a "CONTINUE" link. The author's widget and the report button appear
// when the level has an author. While it is shown nothing below it takes a touch and the back key does
// nothing; its own back button leaves the play scene.
class GameOverLayer : public eng::Node {
public:
    static constexpr int kZOrder = 120;
    static constexpr int kZContent = 120;
    static constexpr int kZMenu = 100;
    static constexpr int kZBadge = 121;
    static constexpr int kZParticle = 122;
    // The light behind the picture (done/light.png): sixteen rays five degrees either side of their
    // middles, one pointing up, and a glow of three fifths of the picture's radius.
    static constexpr RayLight::Shape kLightShape{16, 0.0875f, 0.6f};
    // The menus enter this long after the layer on a first clear, and on a repeated one.
    static constexpr float kFirstClearDelay = 2.0f;
    static constexpr float kRepeatClearDelay = 0.8f;
    // Tags of the continue control and of the user menu's buttons.
    static constexpr int kTagContinue = 1;
    static constexpr int kTagUserMenu = 2;
    static constexpr int kTagBack = 3;
    static constexpr int kTagReport = 4;
    static constexpr int kTagClearTime = 5;
    static constexpr int kTagRecordBadge = 6;
    static constexpr int kTagToolBar = 7;
    static constexpr int kTagDraftMenu = 8;
    static constexpr int kTagUploadButton = 9;
    static constexpr int kTagAgreeBox = 10;
    static constexpr int kTagDisclaimer = 11;
    static constexpr int kTagDraftClose = 12;
    // The naming dialog on the play scene.
    static constexpr int kTagUploadDialog = 13;
    // The naming dialog opens by itself this long after the draft menu is built.
    static constexpr float kUploadDialogDelay = 1.2f;

    // Builds the whole screen and adds it to the scene.
    static GameOverLayer* create(GameScene* scene);

    // The way on: the rating prompt when it is due (the player stays), otherwise the follow prompt when
    // due (the next level opens once it is closed), otherwise the next level at once.
    void onContinue();
    // The follow prompt when it is due, else none.
    DialogBase* showInterruptDialog();
    void playNextGame();

    GameScene* getScene() const { return scene_; }
    eng::Node* getContentNode() const { return contentNode_.get(); }
    KPQButton* getContinueButton() const { return continueButton_.get(); }
    eng::Node* getUserMenu() const { return userMenu_.get(); }
    // The menu of a level drawn in the editor (its trial play): publish, agree to the disclaimer, close.
    eng::Node* getDraftMenu() const { return draftMenu_.get(); }
    bool isAgreed() const { return agreed_; }

    // The draft menu, the naming dialog (after `delay`, its dismissal running afterUploaded) and what
    // follows it: once the level is published the draft menu gives way to the published level's menu.
    void createDraftMenu();
    DialogBase* showUploadDialogDelayed(float delay);
    void afterUploaded();

    // Whether the layer's opaque colour covers the whole screen now (grown, unmoved, at full opacity):
    // nothing of the play screen drawn before it shows.
    bool coversScreen() const;
    // World rectangles that the finished picture, drawn after the layer, covers with opaque pixels this
    // frame: the colour and the light leave them out (none: drawn whole). The scene sets them as it draws.
    void setPictureHoles(std::vector<eng::Rect> holes);
    const CutOutNode* getUnderPicture() const { return underPicture_.get(); }
    // The rectangle from the layer's origin that its colour covers.
    eng::Size getCoveredSize() const;
    // Off, the growing mask keeps clipping the colour once grown (a comparison drawing).
    void setDropsGrownMask(bool drop) { dropsGrownMask_ = drop; }

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;

protected:
    GameOverLayer() = default;
    ~GameOverLayer() override;
    bool init(GameScene* scene);

private:
    void createBg();
    void createLight();
    void createNavBar();
    void createPuzzleName();
    void createMenu();
    void createBuiltinMenu(float delay);
    void createUserPuzzleMenu(float delay);
    void createClearTime();
    KPQButton* createContinueBtn();
    void createReportBtn();
    void showParticle();
    void showPetHud();
    void confirmDelete();
    void updateLikeButton(KPQButton* button);

    GameScene* scene_ = nullptr; // the parent
    eng::RefPtr<LevelData> level_;
    eng::RefPtr<eng::Node> contentNode_;
    eng::RefPtr<KPQButton> continueButton_;
    eng::RefPtr<eng::Node> userMenu_;
    eng::RefPtr<eng::Node> draftMenu_;
    // The full-screen colour, clipped by a growing mask until the mask covers the screen, then drawn
    // whole without it.
    eng::RefPtr<eng::Node> background_;
    eng::RefPtr<eng::ClippingNode> clip_;
    // Holds the light, and the colour once grown: both are drawn around the picture's holes.
    eng::RefPtr<CutOutNode> underPicture_;
    float grownScale_ = 0.f;
    bool dropsGrownMask_ = true;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    bool agreed_ = true;
    bool continued_ = false;
};

// "--:--" for no time, otherwise minutes and seconds ("01:01"; minutes are not limited: "100:00").
std::string formatTime(int seconds);
// The results background's colours for a level at `index` in its list: (start, end).
std::pair<eng::Color4B, eng::Color4B> getGameOverBgColor(int index);
// A full-screen gradient of that pair from the upper left to the lower right.
eng::LayerColor* createGameOverBg(int index);
// The full-screen solid backdrop of the editor and profile screens.
eng::LayerColor* createHomeBg();

} // namespace game
