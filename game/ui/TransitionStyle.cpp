/*
 * Turns a style value into the transition scene that plays it, and finds the style for going back.
 * Both switches have a default, so a value they do not list yields the style itself or the bare
 * incoming scene.
 */
#include "game/ui/TransitionStyle.h"

#include "game/ui/TransitionDelay.h"
#include "game/ui/TransitionFadeWhite.h"
#include "game/ui/TransitionMoveInB.h"
#include "game/ui/TransitionMoveInL.h"
#include "game/ui/TransitionMoveOutB.h"
#include "game/ui/TransitionPopOut.h"
#include "game/ui/TransitionPushIn.h"

namespace game {

// Reversing twice need not lead back to the start: move-in-left gives push-in, which gives
// pop-out, which then stays pop-out. The two bottom styles do swap back and forth.
kTransitionStyle getReverseStyle(kTransitionStyle style) {
    switch (style) {
    case kTransitionMoveInL:
        return kTransitionPushIn;
    case kTransitionPushIn:
    case kTransitionPopOut:
        return kTransitionPopOut;
    case kTransitionMoveInB:
        return kTransitionMoveOutB;
    case kTransitionMoveOutB:
        return kTransitionMoveInB;
    default:
        return style;
    }
}

eng::Scene* createTransition(kTransitionStyle style, float seconds, eng::Scene* scene) {
    // Without a scene the result is null for every style, so there is nothing for the caller to
    // run.
    if (!scene)
        return nullptr;
    // Stays null for a style with no case and for a create that fails; both end in the plain scene
    // being returned.
    eng::Scene* transition = nullptr;
    switch (style) {
    case kTransitionFade:
        transition = TransitionFadeWhite::create(seconds, scene);
        break;
    case kTransitionDelay:
        // The two delay styles share one class and differ in the last argument, which asks for the
        // incoming scene to be drawn below.
        transition = TransitionDelay::create(seconds, scene, false);
        break;
    case kTransitionDelayBelow:
        transition = TransitionDelay::create(seconds, scene, true);
        break;
    case kTransitionMoveInL:
        transition = TransitionMoveInL::create(seconds, scene);
        break;
    case kTransitionPushIn:
        transition = TransitionPushIn::create(seconds, scene);
        break;
    case kTransitionPopOut:
        transition = TransitionPopOut::create(seconds, scene);
        break;
    case kTransitionMoveInB:
        transition = TransitionMoveInB::create(seconds, scene);
        break;
    case kTransitionMoveOutB:
        transition = TransitionMoveOutB::create(seconds, scene);
        break;
    default:
        break;
    }
    // A transition cannot be made onto the running scene itself; then the scene simply stays.
    return transition ? transition : scene;
}

} // namespace game
