/*
 * Builds the white backdrop of a bottom drawer and slides the whole node between y = 0 and y =
 * -kDrawerHeight. A subclass runs init first.
 */
#include "game/editor/EditorTools.h"

#include "game/ui/HoledBackdrop.h"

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
    panel_ = HoledBackdrop::create(eng::Color4B(255, 255, 255, 255), {width, kDrawerHeight});
    // The finder makes a virtual call, so a subclass's override of addOpaqueRects supplies the
    // holes.
    panel_->setHoleFinder([this](std::vector<eng::Rect>& holes) { addOpaqueRects(holes); });
    addChild(panel_, -1);
    return true;
}

void EditorTools::addPanelRect(std::vector<eng::Rect>& worldRects) const {
    if (panel_)
        HoledBackdrop::addShowingRect(panel_, {0.f, 0.f, panel_->getContentSize().width, kDrawerHeight},
                                      worldRects);
}

void EditorTools::show() {
    // A Hide still pending from dismiss would otherwise make the drawer vanish after it was shown
    // again.
    stopAllActions();
    setVisible(true);
    setPosition(0.f, -kDrawerHeight);
    // With kSlideSeconds at 0.15 the drawer is in place after 0.3 s; a drawer dismissed at the
    // same moment is gone by half that time.
    runAction(eng::Sequence::create(eng::DelayTime::create(kSlideSeconds),
                                    eng::MoveTo::create(kSlideSeconds, eng::Vec2(0.f, 0.f))));
}

void EditorTools::dismiss() {
    stopAllActions();
    runAction(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(0.f, -kDrawerHeight)),
                                    eng::Hide::create()));
}

} // namespace game
