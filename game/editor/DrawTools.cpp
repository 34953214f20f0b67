/*
 * Builds the editor's drawer: a row of tabs, the palette and frames panels they switch between,
 * and the move tools, which open on top. The panels report back here, through onColorChanged for
 * the swatch on the colour tab and onFrameChanged for the frame label and the eraser. The touch
 * listener decides whether a touch stays in the drawer or goes on to the canvas.
 */
#include "game/editor/DrawTools.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Touch.h"
#include "game/base/Sounds.h"
#include "game/editor/AnimationTools.h"
#include "game/ui/CellSprites.h"
#include "game/editor/ColorButton.h"
#include "game/editor/ColorTools.h"
#include "game/editor/EditorScene.h"
#include "game/editor/MoveTools.h"
#include "game/ui/Fonts.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/KPQButton.h"

#include <string>

namespace game {

namespace {
constexpr float kTabY = 372.f;
const eng::Size kTabSize{158.f, 93.f};
const eng::Vec2 kSwatchPosition{98.f, 49.f};
constexpr int kZMoveTools = 50;
} // namespace

DrawTools* DrawTools::create(EditorScene* editor) {
    auto* tools = new DrawTools();
    if (!tools->init(editor)) {
        tools->release();
        return nullptr;
    }
    tools->autorelease();
    return tools;
}

// Appends the areas covered by the tab backgrounds and, while the palette is showing, by its
// cells. A hidden palette covers nothing, so its cells must not be counted.
void DrawTools::addOpaqueRects(std::vector<eng::Rect>& worldRects) const {
    for (const auto& child : getChildren())
        if (auto* button = dynamic_cast<const KPQButton*>(child.get()))
            HoledBackdrop::addOpaqueSlices(button->getBackground(), worldRects);
    if (!colorTools_ || !colorTools_->isVisible())
        return;
    for (const auto& child : colorTools_->getChildren())
        if (auto* button = dynamic_cast<const ColorButton*>(child.get()))
            HoledBackdrop::addOpaqueSprite(button->getInner(), worldRects);
}

DrawTools::~DrawTools() {
    // The listener's callback holds a bare pointer to this object, so it must not stay registered
    // after the object is gone.
    if (listener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
}

bool DrawTools::init(EditorScene* editor) {
    if (!EditorTools::init())
        return false;
    editor_ = editor;
    const float width = getContentSize().width;
    const char* const icons[3] = {"e/ic_draw.png", "e/ic_animation.png", "e/ic_move.png"};
    for (int tag = 0; tag < 3; ++tag) {
        KPQButton* tab = KPQButton::create(icons[tag]);
        tab->setBackground("e/tab_nor.png");
        tab->setClickBackground("e/tab_sel.png");
        tab->setContentSize(kTabSize);
        // Moves the icon left to leave room for the swatch on the same tab.
        if (tag == kTabColor)
            tab->setIconOffset({-36.f, 0.f});
        tab->setPosition(90.f + 184.f * float(tag), kTabY);
        tab->setTag(tag);
        tab->setCallBack([this, tag](KPQButton*) { onTabClick(tag); });
        addChild(tab);
        tabs_[tag] = tab;
    }
    tabs_[kTabColor]->setSelected(true);
    swatch_ = eng::Sprite::createWithSpriteFrameName("e/select_color_bg.png");
    // An empty sprite keeps onColorChanged working when the swatch's picture is missing.
    if (!swatch_)
        swatch_ = eng::Sprite::create();
    swatch_->setPosition(kSwatchPosition);
    tabs_[kTabColor]->addChild(swatch_.get(), 2);

    auto* divider = eng::LayerColor::create(eng::Color4B::fromArgb(kDividerColor), width - 40.f, 2.f);
    divider->setPosition(20.f, 310.f);
    addChild(divider);

    frameLabel_ = eng::Label::createWithTTF("1/1", defaultBoldFontName(), 36.f);
    frameLabel_->setTextColor(eng::Color4B::fromArgb(kLabelColor));
    // Anchored at its right edge, so a longer text such as "10/12" grows to the left and keeps its
    // margin.
    frameLabel_->setAnchorPoint({1.f, 0.5f});
    frameLabel_->setPosition(width - 30.f, 378.f);
    addChild(frameLabel_.get());

    // The order matters: creating AnimationTools runs syncFrames, which calls onFrameChanged here,
    // and that uses the frame label and the palette. Both must exist by then, as must the swatch,
    // which is redrawn if the eraser loses the selection.
    colorTools_ = ColorTools::create(this, editor);
    addChild(colorTools_);
    animationTools_ = AnimationTools::create(this, editor);
    animationTools_->setVisible(false);
    addChild(animationTools_);
    // ColorTools does not report its starting colour, so the swatch is filled here.
    onColorChanged();

    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) { return onTouchBegan(touch); };
    listener_->setSwallowTouches(true);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

uint8_t DrawTools::getSelectedColor() const {
    return colorTools_->getSelectedColor();
}

bool DrawTools::onTouchBegan(eng::Touch* touch) {
    // While the move tools are open, every touch that gets this far is claimed, so none reaches
    // the canvas from here.
    if (moveTools_ && moveTools_->isVisible())
        return true;
    // In the drawer's own coordinates, a height above kDrawerHeight means the canvas.
    const eng::Vec2 local = convertToNodeSpace(touch->getLocation());
    if (local.y > kDrawerHeight) {
        // A touch on the canvas stops playback and goes on to the canvas.
        animationTools_->stopAnimating();
        return false;
    }
    // The panel's own background swallows what its buttons leave.
    return local.y >= 0.f && local.x >= 0.f && local.x <= getContentSize().width;
}

void DrawTools::onTabClick(int tag) {
    Sounds::playEffect(Sounds::kClick);
    // The move tools are made at the first use and then kept. Returning early leaves the tab
    // selection and the open panel as they were, so they are unchanged underneath.
    if (tag == kTabMove) {
        if (!moveTools_) {
            moveTools_ = MoveTools::create(editor_);
            addChild(moveTools_, kZMoveTools);
        }
        moveTools_->setVisible(true);
        return;
    }
    for (int i = 0; i < 3; ++i)
        tabs_[i]->setSelected(i == tag);
    if (tag == kTabColor) {
        colorTools_->show();
        animationTools_->dismiss();
    } else {
        colorTools_->dismiss();
        animationTools_->show();
    }
}

// Replaces the swatch's content with the cell of the chosen colour, or the eraser for 0. If that
// picture is missing, the swatch stays empty.
void DrawTools::onColorChanged() {
    swatch_->removeAllChildren();
    const uint8_t color = colorTools_->getSelectedColor();
    eng::Sprite* cell = eng::Sprite::createWithSpriteFrameName(color == 0 ? "e/eraser.png" : getColorRes(color));
    if (cell) {
        cell->setPosition(swatch_->getContentSize().width / 2, swatch_->getContentSize().height / 2 + 1.f);
        swatch_->addChild(cell);
    }
}

// The index counts from 0 and the label from 1: index 2 of 5 frames reads "3/5". The count is
// asked of the editor, so it must already hold the new number of frames when this is called.
void DrawTools::onFrameChanged(int index) {
    frameLabel_->setString(std::to_string(index + 1) + "/" + std::to_string(editor_->getFrameCount()));
    colorTools_->setEraserEnabled(index == 0);
}

void DrawTools::dismiss() {
    // Stops the playback timer before the drawer closes, so that it does not go on stepping
    // through the editor's frames.
    animationTools_->stopAnimating();
    EditorTools::dismiss();
}

} // namespace game
