/*
 * Stacks an optional title, a message and a button row on a panel that a dog looks over.
 * initWithMessage() measures the labels first, so that the size it hands to init() fits them, and
 * only then adds them to panel_. That member is filled by createContent(), which has to have run
 * by the time init() returns. Heights count up from the panel's bottom edge: the texts are placed
 * downwards from the top, the buttons upwards from kBottomPadding.
 */
#include "game/ui/PetDialog.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

// How far the dog's feet reach down over the panel's top edge.
constexpr float kDogOverlap = 28.f;
// The texts start below the dog's feet.
constexpr float kTopPadding = 64.f;
constexpr float kTitleGap = 24.f;
constexpr float kButtonGap = 48.f;
constexpr float kTitleFontSize = 44.f;
constexpr float kMessageFontSize = 40.f;
const eng::Rect kButtonInsets(30, 30, 4, 4);

// The zero height leaves the label free to grow as the text wraps at `width`. With the anchor at
// the top centre, its y position is the top of the text. The content is updated at once because
// the caller reads the label's size before anything is drawn.
eng::Label* whiteLabel(const std::string& text, const std::string& font, float size, float width) {
    eng::Label* label = eng::Label::createWithTTF(text, font, size, eng::Size(width, 0.f),
                                                  eng::TextHAlignment::kCenter, eng::TextVAlignment::kTop);
    label->setAnchorPoint({0.5f, 1.f});
    label->updateContent();
    return label;
}

} // namespace

PetDialog* PetDialog::create(eng::Size size) {
    auto* dialog = new PetDialog();
    return eng::autoreleasedIf(dialog, dialog->init(size));
}

bool PetDialog::init(eng::Size size) {
    if (!DialogBase::init(size))
        return false;
    setCancelable(false);
    return true;
}

bool PetDialog::initWithMessage(const std::string& title, const std::string& message,
                                const MessageLayout& layout) {
    eng::Label* titleLabel =
        title.empty() ? nullptr : whiteLabel(title, defaultBoldFontName(), kTitleFontSize, layout.textWidth);
    eng::Label* messageLabel = whiteLabel(message, defaultFontName(), kMessageFontSize, layout.textWidth);
    // The gap is counted with the title, so without a title both vanish from the height and from
    // the message's position.
    float titleHeight = titleLabel ? titleLabel->getContentSize().height + kTitleGap : 0.f;
    // For example, a message 100 high without a title over buttons 88 high gives 64 + 0 + 100 + 48
    // + 88 + 44 = 344. The message then runs from 280 down to 180, and the buttons' top at 132
    // leaves the gap of 48.
    float height = kTopPadding + titleHeight + messageLabel->getContentSize().height + kButtonGap +
                   layout.buttonHeight + kBottomPadding;
    if (!init({layout.width, height}))
        return false;

    float y = height - kTopPadding;
    if (titleLabel) {
        titleLabel->setPosition(layout.width * 0.5f, y);
        panel_->addChild(titleLabel);
        y -= titleHeight;
    }
    messageLabel->setPosition(layout.width * 0.5f, y);
    panel_->addChild(messageLabel);
    return true;
}

KPQButton* PetDialog::addButton(const char* background, eng::Size size, const std::string& text,
                                float fontSize, float dx) {
    KPQButton* button = KPQButton::create();
    button->setBackground(background, kButtonInsets);
    button->setContentSize(size);
    button->enableBold();
    button->setText(text, fontSize);
    button->setPosition(panel_->getContentSize().width * 0.5f + dx, kBottomPadding + size.height * 0.5f);
    panel_->addChild(button);
    return button;
}

eng::Node* PetDialog::createContent(eng::Size size) {
    eng::Node* content = eng::Node::create();
    content->setAnchorPoint({0.5f, 0.5f});
    content->setContentSize(getScreenSize());
    content->setPosition(getCenter());
    content->setCascadeOpacityEnabled(true);

    // Without the art a plain node takes the panel's place, so texts and buttons still have a
    // parent of the right size.
    panel_ = eng::Scale9Sprite::createWithSpriteFrameName("dialog/bg2.png", eng::Rect(348, 30, 10, 10));
    if (!panel_)
        panel_ = eng::Node::create();
    panel_->setAnchorPoint({0.5f, 0.5f});
    panel_->setContentSize(size);
    panel_->setPosition(getCenter(content));
    panel_->setCascadeOpacityEnabled(true);
    content->addChild(panel_.get());

    if (eng::Sprite* dog = eng::Sprite::createWithSpriteFrameName("dialog/dog.png")) {
        float dogHeight = dog->getContentSize().height;
        dog->setPosition(size.width * 0.5f, size.height + dogHeight * 0.5f - kDogOverlap);
        panel_->addChild(dog, 1);
    }
    return content;
}

} // namespace game
