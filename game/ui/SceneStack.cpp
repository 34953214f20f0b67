/*
 * Moves between screens while keeping a list of states from which the earlier ones are rebuilt.
 * push saves the running screen's state with its transition before switching; back takes the
 * newest state off and restores a new scene from it, and the unwinding methods empty the list.
 * Where no state is left, the installed home factory supplies the scene. Scene changes go through
 * show, apart from replaceRunning, and show ignores null, so a failed restore or a missing factory
 * leaves the running scene in place.
 */
#include "game/ui/SceneStack.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/Scene.h"
#include "game/ui/HomeNavigation.h"

namespace game {

SceneStack SceneStack::globalStack;

void SceneStack::setHomeFactory(HomeFactory factory) {
    globalStack.homeFactory_ = std::move(factory);
}

eng::Scene* SceneStack::createHome() {
    if (!globalStack.homeFactory_) {
        eng::logWarning("WARNING: no home scene to return to");
        return nullptr;
    }
    return globalStack.homeFactory_();
}

void SceneStack::show(eng::Scene* scene, kTransitionStyle style, float seconds) {
    if (!scene)
        return;
    eng::Director::getInstance()->replaceScene(createTransition(style, seconds, scene));
}

void SceneStack::push(eng::Scene* scene, kTransitionStyle style, float seconds) {
    if (!scene)
        return;
    // The state is taken while the old scene is still the running one; after show it could
    // describe the wrong screen.
    if (SceneState* state = SceneState::loadCurrent()) {
        state->style = style;
        state->duration = seconds;
        push(state);
    } else if (SceneState* newest = top()) {
        // Overwrites the style saved for an older screen: if A pushed B with its own transition
        // and B has no state, pushing C stores C's transition on A, and back() from C goes to A by
        // its reverse.
        newest->style = style;
        newest->duration = seconds;
    }
    // The waiting overlay stays up across the switch: what it waits for has not answered yet.
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) {
        if (eng::Node* waiting = running->getChildByTag(kWaitingDialogTag)) {
            // Removal drops the parent's reference, so this one carries the overlay to its new
            // parent. Passing false skips the cleanup, which would end its running actions and
            // timers.
            eng::RefPtr<eng::Node> keep(waiting);
            waiting->removeFromParentAndCleanup(false);
            scene->addChild(waiting, kWaitingDialogZOrder, kWaitingDialogTag);
        }
    }
    show(scene, style, seconds);
}

bool SceneStack::back(kTransitionStyle style, float seconds) {
    // The state leaves the history before it is restored, so a restore that yields null makes
    // back() return false with that entry already gone.
    eng::RefPtr<SceneState> state(pop());
    eng::Scene* scene = nullptr;
    if (state) {
        scene = state->restore();
        // kTransitionNone serves as "not given" here, and the caller's seconds are then replaced
        // by the saved duration too. With any other style both arguments are used as passed.
        if (style == kTransitionNone) {
            style = getReverseStyle(state->style);
            seconds = state->duration;
        }
    } else {
        scene = createHome();
        style = kTransitionPopOut;
        seconds = kUnwindSeconds;
    }
    if (!scene)
        return false;
    show(scene, style, seconds);
    return true;
}

void SceneStack::backToRoot() {
    eng::RefPtr<SceneState> oldest;
    // Each round replaces the state held before, so with A, B, C pushed in that order the loop
    // ends holding A and leaves the history empty.
    while (SceneState* state = pop())
        oldest = state;
    eng::Scene* scene = oldest ? oldest->restore() : createHome();
    show(scene, kTransitionPopOut, kUnwindSeconds);
}

void SceneStack::backToHot() {
    clear();
    eng::Scene* scene = createHome();
    // The tab is chosen before the scene is shown. The cast of a null scene gives null, so a
    // missing factory is harmless here, though the history is cleared by then.
    if (auto* home = dynamic_cast<HomeNavigation*>(scene))
        home->showHot();
    show(scene, kTransitionPopOut, kUnwindSeconds);
}

void SceneStack::backToPetHome() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    // A home that is already running just switches its tab, with no transition and with the
    // history left as it is.
    if (auto* home = dynamic_cast<HomeNavigation*>(running)) {
        home->showPetHome();
        return;
    }
    clear();
    show(createHome(), kTransitionPopOut, kUnwindSeconds);
}

void SceneStack::removeTop() {
    if (!globalStack.states_.empty())
        globalStack.states_.pop_back();
}

void SceneStack::restart() {
    // This state is not pushed, so the history keeps its size and back() leads to the same screen
    // as before.
    SceneState* state = SceneState::loadCurrent();
    if (!state)
        return;
    show(state->restore(), kTransitionFade, kRestartSeconds);
}

SceneState* SceneStack::pop() {
    auto& states = globalStack.states_;
    if (states.empty())
        return nullptr;
    // Copied before pop_back, which may drop the last other reference. The retain and autorelease
    // pair then keeps the raw pointer valid after this local goes; a caller needing it longer must
    // hold its own reference.
    eng::RefPtr<SceneState> state = states.back();
    states.pop_back();
    state->retain();
    state->autorelease();
    return state.get();
}

SceneState* SceneStack::top() {
    auto& states = globalStack.states_;
    return states.empty() ? nullptr : states.back().get();
}

void SceneStack::push(SceneState* state) {
    if (state)
        globalStack.states_.emplace_back(state);
}

size_t SceneStack::size() {
    return globalStack.states_.size();
}

void SceneStack::clear() {
    globalStack.states_.clear();
}

void SceneStack::replaceRunning(eng::Scene* scene) {
    eng::Director* director = eng::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

void SceneStack::backOnBackKey(eng::Node* scene) {
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        // Stops the key from reaching further listeners, so one press does not trigger a second
        // action.
        event->stopPropagation();
        back();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
}

} // namespace game
