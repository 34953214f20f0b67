/*
 * Puts a dimming layer with a loading view over the current scene, at most one at a time there,
 * and can block touches beneath it. show and dismiss work through the static showing_, which does
 * not own the dialog: the scene does. The touch blocker is made in init but registered only
 * between onEnter and onExit.
 */
#include "game/ui/WaitingDialog.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "game/ui/LoadingView.h"
#include "game/ui/Screen.h"

namespace game {

WaitingDialog* WaitingDialog::showing_ = nullptr;

WaitingDialog* WaitingDialog::show(int style) {
    // A dialog left on another scene does not stop a new one: showing_ then moves on to the newer
    // dialog, and dismiss no longer reaches the old one.
    if (isShowing()) {
        eng::log("WaitingDialog is showing");
        return nullptr;
    }
    eng::Scene* scene = getCurrentScene();
    if (!scene) {
        eng::logWarning("WaitingDialog not shown: no scene");
        return nullptr;
    }
    auto* dialog = new WaitingDialog();
    if (!dialog->init(style)) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    scene->addChild(dialog, kZOrder, kTag);
    showing_ = dialog;
    return dialog;
}

void WaitingDialog::dismiss() {
    if (!showing_)
        return;
    WaitingDialog* dialog = showing_;
    // Cleared before the removal, which may destroy the dialog; the local pointer is used from
    // here on.
    showing_ = nullptr;
    dialog->removeFromParent();
}

bool WaitingDialog::isShowing() {
    // One left behind on a scene that is going away does not count.
    return showing_ && showing_->getParent() && showing_->getRoot() == getCurrentScene();
}

WaitingDialog::~WaitingDialog() {
    // The comparison matters when an older dialog dies after a newer one was shown: the newer one
    // stays registered.
    if (showing_ == this)
        showing_ = nullptr;
    if (blocker_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(blocker_.get());
}

bool WaitingDialog::init(int style) {
    if (!initWithColor({0, 0, 0, kDimOpacity}, getScreenSize()))
        return false;
    if (LoadingView* loading = LoadingView::create())
        addChild(loading);
    // Any other style makes no blocker, and the null checks on blocker_ then skip the listener
    // calls.
    if (style == kBlockTouches) {
        blocker_ = eng::EventListenerTouchOneByOne::create();
        blocker_->setSwallowTouches(true);
        // Returning true claims the touch, and with swallowing on it goes no further to listeners
        // below.
        blocker_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    }
    return true;
}

void WaitingDialog::onEnter() {
    LayerColor::onEnter();
    // Tied to this node's place in the scene graph, so it takes touches ahead of what is drawn
    // beneath.
    if (blocker_)
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            blocker_.get(), this);
}

void WaitingDialog::onExit() {
    // blocker_ still holds the listener after this, so entering a scene again can register it
    // anew.
    if (blocker_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(blocker_.get());
    LayerColor::onExit();
}

} // namespace game
