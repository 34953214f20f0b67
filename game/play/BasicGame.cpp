#include "game/play/BasicGame.h"

#include "game/play/BasicShape.h"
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

bool BasicGame::checkCollision(const BasicShape* shape) const {
    eng::Node* pieces = getPiecesLayer();
    if (!pieces)
        return false;
    for (const auto& child : pieces->getChildren()) {
        auto* other = dynamic_cast<const BasicShape*>(child.get());
        if (other && other != shape && shape->hasCollsion(other))
            return true;
    }
    return false;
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
