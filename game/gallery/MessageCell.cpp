/*
 * Lays out one message row and tells how tall it must be. heightFor and bind build the content
 * text through the same helper, so the height the list reserves matches what is drawn. bind
 * discards the former body_ and builds a new one, which lets a cell be reused for any message.
 */
#include "game/gallery/MessageCell.h"

#include "game/base/TextFormat.h"
#include "game/library/Message.h"
#include "game/ui/RoundUrlSprite.h"
#include "game/ui/Screen.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

namespace game {

namespace {

constexpr float kTextLeft = 120.f;
constexpr float kTitleSize = 24.f;
constexpr float kContentSize = 22.f;

// On a screen 640 wide this gives 460: text starting at 120 ends by 580, which leaves 60 on the
// right for the arrow.
float textWidth() {
    return getScreenSize().width - 180.f;
}

eng::Label* contentLabel(const std::string& text) {
    // The width is fixed and the height 0 leaves it open, so the text wraps and the label grows
    // downwards with its lines.
    auto* label = eng::Label::createWithSystemFont(text, "", kContentSize, {textWidth(), 0});
    label->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBE));
    return label;
}

} // namespace

MessageCell* MessageCell::create() {
    auto* cell = new MessageCell();
    if (!cell->initCell()) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool MessageCell::initCell() {
    if (!TableViewCell::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
    return true;
}

float MessageCell::heightFor(const Message* message) {
    if (!message)
        return 120.f;
    // Makes a label just to measure it, so each call costs a text layout. Content 54 high gives a
    // row of 174.
    eng::Label* label = contentLabel(message->getContent());
    return label->getContentSize().height + 120.f;
}

void MessageCell::bind(Message* message) {
    message_ = message;
    if (body_)
        body_->removeFromParent();
    body_ = nullptr;
    title_ = content_ = age_ = nullptr;
    // A null message leaves the cell empty and at its former size.
    if (!message)
        return;
    const float width = getScreenSize().width;
    const float height = heightFor(message);
    setContentSize({width, height});
    body_ = eng::Node::create();
    body_->setContentSize({width, height});
    addChild(body_);
    body_->addChild(eng::LayerColor::create(eng::Color4B::fromArgb(0xFFFFFFFF), width, height));
    auto* line = eng::DrawNode::create();
    line->drawSolidRect({0, height - 2}, {width, height}, eng::Color4F::fromArgb(0xFFE1E5EC));
    body_->addChild(line, 1);

    auto* avatar = RoundUrlSprite::create({88, 88});
    avatar->setPlaceHolder("avatar/default.png");
    if (message->user)
        avatar->displayUrl(message->user->avatar);
    avatar->setAnchorPoint({0.f, 0.f});
    // Rows are at least 120 tall, so the 88-high avatar keeps to the top and its bottom never
    // falls below the row.
    avatar->setPosition(18, height - 120);
    body_->addChild(avatar, 1);

    title_ = eng::Label::createWithSystemFont(message->getTitle(), "bold", kTitleSize);
    title_->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    title_->setAnchorPoint({0.f, 1.f});
    title_->setPosition(kTextLeft, height - 26);
    if (title_->getContentSize().width > textWidth())
        title_->setScale(textWidth() / title_->getContentSize().width);
    body_->addChild(title_, 1);

    content_ = contentLabel(message->getContent());
    content_->setAnchorPoint({0.f, 1.f});
    // The row is the content's height + 120, so text starting 64 below the top ends at y = 56,
    // above the age line centred on y = 40.
    content_->setPosition(kTextLeft, height - 64);
    body_->addChild(content_, 1);

    age_ = eng::Label::createWithSystemFont(formatElapsedTime(message->createdAt), "", 20.f);
    age_->setTextColor(eng::Color4B::fromArgb(0xFFB4C0D6));
    age_->setAnchorPoint({0.f, 0.5f});
    age_->setPosition(kTextLeft, 40);
    body_->addChild(age_, 1);

    if (auto* arrow = eng::Sprite::createWithSpriteFrameName("my/arrow.png")) {
        arrow->setPosition(width - 34, height / 2);
        body_->addChild(arrow, 1);
    }
}

} // namespace game
