#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <map>
#include <utility>

namespace eng {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
} // namespace eng

namespace game {

class KPQButton;
class LevelData;
class LevelToolBar;
class NavUserWidget;

// A finished level shown large over the running scene: the picture on the results background, animated,
// with its name, its author, the level tool bar, a "REPLAY" button that plays it again and a close
// button (the back key closes it too). It takes every touch while shown.
class PreviewLayer : public eng::Node {
public:
    static constexpr int kZOrder = 150;
    static constexpr float kRaise = 222.f; // where the picture settles above the screen's centre
    static constexpr int kTagReplay = 1;
    static constexpr int kTagClose = 2;

    // Shows the layer on the running scene.
    static PreviewLayer* show(LevelData* level);
    static PreviewLayer* create(LevelData* level);

    // Plays the exit and removes the layer; only the first call counts.
    void close();
    bool isClosing() const { return closing_; }

    LevelData* getLevel() const { return level_.get(); }
    eng::Node* getContentNode() const { return content_.get(); }
    LevelToolBar* getToolBar() const { return toolBar_.get(); }
    KPQButton* getReplayButton() const { return replay_.get(); }
    KPQButton* getCloseButton() const { return closeButton_.get(); }
    int getAnimationFrame() const { return frame_; }
    // The sprite of a cell of the picture, or null.
    eng::Sprite* getCellSprite(int x, int y) const;

    void onEnter() override;
    void onExit() override;

protected:
    PreviewLayer() = default;
    bool init(LevelData* level);

private:
    void createContent();
    void nextFrame();

    eng::RefPtr<LevelData> level_;
    eng::RefPtr<eng::LayerColor> background_;
    eng::RefPtr<eng::Node> content_;
    eng::RefPtr<LevelToolBar> toolBar_;
    eng::RefPtr<KPQButton> replay_;
    eng::RefPtr<KPQButton> closeButton_;
    eng::RefPtr<NavUserWidget> author_;
    std::map<std::pair<int, int>, eng::Sprite*> cells_; // children of the content node
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    float fitScale_ = 1.f;
    int frame_ = 0;
    bool closing_ = false;
};

} // namespace game
