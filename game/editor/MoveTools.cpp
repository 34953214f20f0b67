/*
 * Lays four arrows and a done button over the screen and ties them to the editor. An arrow passes
 * its index to EditorScene::moveCanvas; done merely hides the layer, which stays in the tree and
 * can be made visible again. The visible flag also decides whether the touch listener claims a
 * touch.
 */
#include "game/editor/MoveTools.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "game/base/Sounds.h"
#include "game/editor/EditorScene.h"
#include "game/ui/KPQButton.h"

namespace game {

MoveTools* MoveTools::create(EditorScene* editor) {
    auto* layer = new MoveTools();
    if (!layer->init(editor)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MoveTools::init(EditorScene* editor) {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    if (!initWithColor(eng::Color4B::fromArgb(0x66000000), screen))
        return false;
    // Kept as a plain pointer, so the editor must outlive any arrow press.
    editor_ = editor;
    const float w = screen.width;
    // The index is the direction given to moveCanvas: 0 left, 1 top, 2 right, 3 bottom of the
    // centre at (w / 2, 870). Reordering the entries would change which way an arrow moves the
    // drawing.
    const struct {
        eng::Vec2 position;
        float rotation;
    } arrows[4] = {{{w / 2 - 300.f, 870.f}, -90.f}, {{w / 2, 1250.f}, 0.f}, {{w / 2 + 300.f, 870.f}, 90.f},
                   {{w / 2, 490.f}, 180.f}};
    for (int tag = 0; tag < 4; ++tag) {
        KPQButton* arrow = KPQButton::create("e/move_arrow.png");
        arrow->setPosition(arrows[tag].position);
        arrow->setRotation(arrows[tag].rotation);
        arrow->setTag(tag);
        // The tag is captured by value, as the loop variable is gone when the arrow is pressed.
        arrow->setCallBack([this, tag](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            editor_->moveCanvas(tag);
        });
        addChild(arrow);
        arrows_[tag] = arrow;
    }
    KPQButton* done = KPQButton::create("e/move_done.png");
    done->setPosition(w / 2, 212.f + done->getContentSize().height / 2);
    done->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        setVisible(false);
    });
    addChild(done);
    done_ = done;

    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // Claiming the touch is what makes swallowing take effect; once the layer is hidden, this
    // returns false and touches pass on to the editor.
    listener_->onTouchBegan = [this](eng::Touch*, eng::Event*) { return isVisible(); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

MoveTools::~MoveTools() {
    // The listener's function holds a bare this and must not be called after destruction. The
    // check covers an init that failed before the listener was made.
    if (listener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
}

eng::Node* MoveTools::getArrow(int direction) const {
    // Out-of-range directions give null.
    return direction >= 0 && direction < 4 ? arrows_[direction] : nullptr;
}

} // namespace game
