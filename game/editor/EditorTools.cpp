#include "game/editor/EditorTools.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {

bool EditorTools::init() {
    if (!eng::Node::init())
        return false;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    setContentSize({width, kDrawerHeight});
    addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), width, kDrawerHeight), -1);
    return true;
}

void EditorTools::show() {
    stopAllActions();
    setVisible(true);
    setPosition(0.f, -kDrawerHeight);
    runAction(eng::Sequence::create(eng::DelayTime::create(kSlideSeconds),
                                    eng::MoveTo::create(kSlideSeconds, eng::Vec2(0.f, 0.f))));
}

void EditorTools::dismiss() {
    stopAllActions();
    runAction(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(0.f, -kDrawerHeight)),
                                    eng::Hide::create()));
}

} // namespace game
