#include "game/play/BasicGame.h"

#include "game/play/HintButton.h"
#include "game/play/PreviewButton.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scheduler.h"

namespace game {
namespace {

BasicGame* currentGame = nullptr;

} // namespace

void BasicGame::setPlayPaused(bool paused) {
    if (playPaused_ == paused)
        return;
    playPaused_ = paused;
    if (!isRunning())
        return; // entering applies it
    if (paused)
        pause();
    else
        resume();
}

void BasicGame::onEnter() {
    Scene::onEnter();
    if (playPaused_)
        pause();
}

BasicGame* BasicGame::getCurrent() {
    return currentGame;
}

BasicGame::BasicGame() {
    currentGame = this;
}

BasicGame::~BasicGame() {
    if (currentGame == this)
        currentGame = nullptr;
}

bool BasicGame::init() {
    if (!Scene::init())
        return false;
    schedule(
        [this](float) {
            if (!isGameOver() && canShowHint())
                blinkHintButton();
        },
        kBlinkInterval, eng::Scheduler::kRepeatForever, kBlinkDelay, "blink");
    addHelpButtons();
    addStars();
    return true;
}

void BasicGame::addHelpButtons() {
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    if (PreviewButton* preview = PreviewButton::create()) {
        preview->setPosition(kHelpButtonInset, kHelpButtonY);
        addChild(preview, kZHelpButtons, kTagPreviewButton);
    }
    if (HintButton* hint = HintButton::create()) {
        hint->setPosition(width - kHelpButtonInset, kHelpButtonY);
        addChild(hint, kZHelpButtons, kTagHintButton);
    }
}

void BasicGame::blinkHintButton() {
    eng::Node* button = getChildByTag(kTagHintButton);
    if (!button)
        return;
    auto* pulse = eng::Sequence::create(eng::ScaleTo::create(0.15f, 0.8f), eng::ScaleTo::create(0.15f, 1.2f));
    button->runAction(eng::Sequence::create(eng::Repeat::create(pulse, 3), eng::ScaleTo::create(0.1f, 1.f)));
}

void BasicGame::addStars() {
    if (auto* stars = eng::ParticleSystem::create("res/particle_star.plist")) {
        stars->setPosition(0.f, 0.f);
        addChild(stars, kZStars);
    }
}

} // namespace game
