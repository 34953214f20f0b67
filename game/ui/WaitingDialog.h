#pragma once

#include "engine/scene/EventListenerTouchOneByOne.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"

namespace game {

// The "please wait" overlay: a light black layer over the whole screen with the loading animation in the
// middle, on top of the current scene. Only one is up at a time. The scene stack carries it over to the
// next scene when a scene is pushed while it shows.
class WaitingDialog : public eng::LayerColor {
public:
    enum kStyle {
        // Touches still reach the scene beneath.
        kPassTouches = 0,
        // Touches on the scene beneath are blocked.
        kBlockTouches = 1,
    };

    static constexpr int kTag = 888;
    static constexpr int kZOrder = 998;
    static constexpr uint8_t kDimOpacity = 0x4C;

    // Adds the overlay to the current scene; while one is showing, logs "WaitingDialog is showing" and
    // returns null.
    static WaitingDialog* show(int style = kBlockTouches);
    // Removes the overlay that is showing, if any.
    static void dismiss();
    static bool isShowing();

    void onEnter() override;
    void onExit() override;

protected:
    WaitingDialog() = default;
    ~WaitingDialog() override;
    bool init(int style);

private:
    eng::RefPtr<eng::EventListenerTouchOneByOne> blocker_;
    static WaitingDialog* showing_;
};

} // namespace game
