/*
 * Makes the numbered cards of the frame list and swaps their picture when the selection changes.
 * The tag given to create drives everything: the width, the text, and later the picture, which
 * showImage chooses from the tag and selected_. Changing the tag afterwards would leave the text
 * and width behind.
 */
#include "game/editor/FrameButton.h"

#include "engine/render/SpriteFrameCache.h"
#include "game/ui/Fonts.h"

#include <string>

namespace game {

namespace {
constexpr float kHeight = 130.f;
constexpr float kFirstWidth = 124.f;
constexpr float kWidth = 82.f;
// Extra room around the card: the first button is 124 + 14 = 138 wide with its image centred at
// 69, so 7 points stay free on either side.
constexpr float kExtraWidth = 14.f;
const eng::Rect kFirstInsets{35.f, 35.f, 10.f, 10.f};
const eng::Rect kInsets{15.f, 15.f, 10.f, 10.f};
} // namespace

FrameButton* FrameButton::create(int tag) {
    auto* button = new FrameButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    button->setTouchEnabled(true);
    button->setTag(tag);
    const bool first = tag == 0;
    const float width = first ? kFirstWidth : kWidth;
    button->setContentSize({width + kExtraWidth, kHeight});
    button->image_ = eng::Scale9Sprite::createWithSpriteFrameName(first ? "e/first_frame_nor.png" : "e/frame_nor.png",
                                                                 first ? kFirstInsets : kInsets);
    // Without an image the button still works and shows its text; showImage then returns early.
    if (button->image_) {
        button->image_->setContentSize({width, kHeight});
        button->image_->setPosition((width + kExtraWidth) / 2, kHeight / 2);
        button->addChild(button->image_.get());
    }
    // The add card needs its own case, because -1 + 1 would read "0".
    const std::string text = tag == kAddTag ? "+" : std::to_string(tag + 1);
    button->label_ = eng::Label::createWithTTF(text, defaultBoldFontName(), first ? 40.f : 32.f);
    button->label_->setPosition((width + kExtraWidth) / 2, kHeight / 2);
    button->addChild(button->label_.get(), 1);
    // Lets the opacity set in onPressStateChanged reach the image and the label, which are
    // children.
    button->setCascadeOpacityEnabled(true);
    return button;
}

void FrameButton::setSelected(bool selected) {
    selected_ = selected;
    showImage();
}

void FrameButton::showImage() {
    if (!image_)
        return;
    const bool first = getTag() == 0;
    const char* name = first ? (selected_ ? "e/first_frame_focus.png" : "e/first_frame_nor.png")
                             : (selected_ ? "e/frame_focus.png" : "e/frame_nor.png");
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
        // The size is read before the swap and set again after it, so the card keeps its size
        // whatever the new picture measures.
        const eng::Size size = image_->getContentSize();
        image_->setSpriteFrame(frame);
        image_->setCapInsets(first ? kFirstInsets : kInsets);
        image_->setContentSize(size);
    }
}

void FrameButton::onPressStateChanged(bool highlighted) {
    // 102 of 255 is 40 % opacity.
    setOpacity(highlighted ? 102 : 255);
}

} // namespace game
