#pragma once

#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"

#include <functional>

namespace eng {
class Scene;
} // namespace eng

namespace game {

// The base of the game's dialogs: a dimming black layer over the whole screen holding the content node
// (by default a white nine-slice panel of the requested size, centred on the screen). The dialog
// swallows every touch. A cancelable dialog closes on a touch that ends outside its content and on the
// back key. Showing and closing are animated by the styles below; a dialog closes only once.
class DialogBase : public eng::LayerColor {
public:
    enum kAnimationStyle {
        // Show styles.
        kFromBottom = 0,
        kFromTop = 1,
        kFade = 2,
        kPop = 3,
        // Dismiss styles; kDefault reverses the show style.
        kDefault = 4,
        kToBottom = 5,
        kToTop = 6,
        kFadeOut = 7,
        kShrink = 8,
    };
    using DismissCallback = std::function<void()>;

    static constexpr int kZOrder = 200;
    static constexpr uint8_t kDimOpacity = 0x66;

    // The dismiss style that reverses a show style.
    static kAnimationStyle getDefaultOutAnimation(int showStyle);

    // A plain dialog with the default panel of `size`.
    static DialogBase* create(eng::Size size);

    // Creates a T with T::create(args...), shows it and returns it (null when creation failed).
    template <typename T, typename... Args>
    static T* show(int style, float delay, eng::Node* scene, Args&&... args) {
        T* dialog = T::create(std::forward<Args>(args)...);
        if (dialog)
            dialog->doShow(style, delay, scene);
        return dialog;
    }

    // Adds the dialog to `scene` (the current scene when null): the layer fades in to its dim over
    // 0.15 s after `delay`, and the content runs the show animation of `style` after `delay`.
    void doShow(int style, float delay = 0.f, eng::Node* scene = nullptr);
    // Closes with the reverse of the show style.
    void dismiss() { dismiss(kDefault); }
    // Only the first call counts: the content runs the dismiss animation, the layer fades out over 0.15 s
    // and removes itself when both are done, and the dismiss callback runs at once.
    void dismiss(int style);
    void setDismissCallback(DismissCallback callback) { dismissCallback_ = std::move(callback); }

    void setCancelable(bool cancelable) { cancelable_ = cancelable; }
    bool isCancelable() const { return cancelable_; }
    bool isDismissed() const { return dismissed_; }
    int getShowStyle() const { return showStyle_; }
    // The content node: the panel, or an empty node of its size when the panel's art is missing.
    eng::Node* getContent() const { return content_.get(); }

    void onEnter() override;
    void onExit() override;

protected:
    DialogBase() = default;
    ~DialogBase() override;
    bool init(eng::Size size);
    // Builds the content node and returns it (added by init); the default panel is "dialog/bg.png".
    virtual eng::Node* createContent(eng::Size size);
    // A panel of the given nine-slice frame at the dialog's centre, or an empty node of that size when
    // the art is missing (the frame cache logs the miss). `createHeadedPanel` gives the one with a header band.
    eng::Node* createPanel(eng::Size size, const char* frameName, eng::Rect insets) const;
    eng::Node* createHeadedPanel(eng::Size size) const {
        return createPanel(size, "dialog/bg3.png", eng::Rect(24, 110, 5, 5));
    }
    // Called for a touch that ends outside the content of a cancelable dialog, and for the back key.
    virtual void onCancel() { dismiss(); }

private:
    void runShowAnimation(int style, float delay);
    // The dismiss animation on the content; returns its duration.
    float runDismissAnimation(int style);

    eng::RefPtr<eng::Node> content_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    int showStyle_ = kFade;
    bool cancelable_ = true;
    bool dismissed_ = false;
    // The back key's press was handled here, so its release is kept from the screen beneath too.
    bool backPressConsumed_ = false;
    DismissCallback dismissCallback_;
};

} // namespace game
