#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class ListView;
}

namespace game {

class DrawTools;
class EditorScene;
class FrameButton;
class KPQButton;

// The frames tab: speed, delete, add and play buttons, and a scrolling list with one FrameButton per
// frame and a last "+" card. Playback steps through the frames on a timer; the speed button cycles
// 1 s, 0.5 s and 0.25 s per frame (starting at 0.5 s).
class AnimationTools : public eng::Node {
public:
    static constexpr float kHeight = 312.f;
    static constexpr float kFactors[3] = {2.f, 1.f, 0.5f};
    enum kButton { kSpeed = 0, kDelete = 1, kAdd = 2, kPlay = 3 };

    static AnimationTools* create(DrawTools* tools, EditorScene* editor);

    void onFrameClick(FrameButton* button);
    void setSelectedFrame(FrameButton* button);
    void addFrame();
    void delFrame();
    // The confirmed delete.
    void realDelFrame();
    void togglePlay();
    void adjustSpeed();
    void stopAnimating();
    bool isPlaying() const { return playing_; }
    int getSpeedIndex() const { return speedIndex_; }
    // Makes the list follow the editor's frames (after undo or redo): one card per frame, the editor's
    // frame selected.
    void syncFrames();
    void show();
    void dismiss();

    FrameButton* getFrameButton(int tag) const;
    FrameButton* getAddFrameButton() const;
    FrameButton* getSelectedFrame() const { return selected_; }
    KPQButton* getButton(int tag) const;
    eng::ListView* getList() const { return list_; }

protected:
    AnimationTools() = default;
    bool init(DrawTools* tools, EditorScene* editor);

private:
    void nextFrame(float dt);
    void updateSelector();
    void scrollTo(FrameButton* button);
    FrameButton* makeFrameButton(int tag);
    void schedulePlayback();

    DrawTools* tools_ = nullptr;
    EditorScene* editor_ = nullptr;
    eng::ListView* list_ = nullptr;
    FrameButton* selected_ = nullptr;
    eng::RefPtr<eng::Scale9Sprite> selector_;
    KPQButton* buttons_[4] = {};
    bool playing_ = false;
    int speedIndex_ = 1;
};

} // namespace game
