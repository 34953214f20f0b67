#include "game/ui/FirstUseTips.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "game/base/StringTable.h"
#include "game/ui/Fonts.h"

#include <algorithm>

namespace game {

namespace {
const eng::Rect kBubbleInsets{20.f, 20.f, 5.f, 5.f};
constexpr float kPaddingX = 80.f;
constexpr float kPaddingY = 72.f;
} // namespace

FirstUseTips* FirstUseTips::showTips(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts,
                                     std::function<void()> completion) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || anchors.empty() || anchors.size() != texts.size())
        return nullptr;
    auto* tips = new FirstUseTips();
    if (!tips->init(anchors, texts, std::move(completion))) {
        tips->release();
        return nullptr;
    }
    tips->autorelease();
    scene->addChild(tips, kZOrder);
    tips->showStep();
    return tips;
}

FirstUseTips::~FirstUseTips() {
    if (listener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
}

bool FirstUseTips::init(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts,
                        std::function<void()> completion) {
    if (!initWithColor({0, 0, 0, 0x66}, eng::Director::getInstance()->getVisibleSize()))
        return false;
    for (eng::Node* anchor : anchors)
        anchors_.emplace_back(anchor);
    texts_ = texts;
    completion_ = std::move(completion);
    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    listener_->onTouchEnded = [this](eng::Touch*, eng::Event*) { next(); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(),
                                                                                         kTouchPriority);
    return true;
}

void FirstUseTips::showStep() {
    ++index_;
    eng::Node* anchor = index_ < int(anchors_.size()) ? anchors_[size_t(index_)].get() : nullptr;
    if (!anchor || !anchor->getParent()) {
        next();
        return;
    }
    // The anchor lifted above the dimming where it was on screen.
    formerParent_ = anchor->getParent();
    formerPosition_ = anchor->getPosition();
    formerZOrder_ = anchor->getLocalZOrder();
    const eng::Vec2 world = formerParent_->convertToWorldSpace(formerPosition_);
    eng::RefPtr<eng::Node> keep(anchor);
    anchor->removeFromParent();
    anchor->setPosition(convertToNodeSpace(world));
    addChild(anchor, 1);

    eng::Label* label = eng::Label::createWithTTF(L_STR(texts_[size_t(index_)]), defaultBoldFontName(), 36.f);
    if (label->getContentSize().width > kWrapWidth) {
        label->setDimensions(kWrapWidth, 0.f);
        label->setAlignment(eng::TextHAlignment::kCenter);
    }
    label->setTextColor(eng::Color4B::fromArgb(kTextColor));
    const eng::Size textSize = label->getContentSize();
    const eng::Size size{textSize.width + kPaddingX, textSize.height + kPaddingY};
    bubble_ = eng::Scale9Sprite::createWithSpriteFrameName("e/tips_bg.png", kBubbleInsets);
    if (!bubble_)
        bubble_ = eng::Node::create();
    bubble_->setContentSize(size);
    bubble_->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(size.width / 2, size.height / 2);
    bubble_->addChild(label, 1);

    // Centre and height of the anchor on screen.
    const eng::Size anchorSize = anchor->getContentSize();
    const eng::Vec2 centre = anchor->convertToWorldSpace({anchorSize.width / 2, anchorSize.height / 2});
    const float ah = anchorSize.height * anchor->getScaleY();
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    const bool below = centre.y > screen.height / 2;
    const float y = below ? centre.y - ah / 2 - kGap - size.height / 2 : centre.y + ah / 2 + kGap + size.height / 2;
    const float x = std::clamp(centre.x, size.width / 2 + kMargin, std::max(size.width / 2 + kMargin,
                                                                             screen.width - size.width / 2 - kMargin));
    bubble_->setPosition(x, y);
    if (eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("e/tips_arrow.png")) {
        const float ax = std::clamp(centre.x - (x - size.width / 2), kArrowMargin,
                                    std::max(kArrowMargin, size.width - kArrowMargin));
        const float ahalf = arrow->getContentSize().height / 2;
        arrow->setFlippedY(below);
        arrow->setPosition(ax, below ? size.height + ahalf - 3.f : -ahalf + 3.f);
        bubble_->addChild(arrow, 2);
        arrow_ = arrow;
    }
    addChild(bubble_.get(), 2);
}

void FirstUseTips::restoreAnchor() {
    if (index_ < 0 || index_ >= int(anchors_.size()) || !formerParent_)
        return;
    eng::RefPtr<eng::Node> anchor = anchors_[size_t(index_)];
    if (anchor->getParent() == this) {
        anchor->removeFromParent();
        anchor->setPosition(formerPosition_);
        formerParent_->addChild(anchor.get(), formerZOrder_);
    }
    formerParent_ = nullptr;
}

void FirstUseTips::next() {
    restoreAnchor();
    if (bubble_) {
        bubble_->removeFromParent();
        bubble_ = nullptr;
        arrow_ = nullptr;
    }
    if (index_ + 1 < int(anchors_.size())) {
        showStep();
        return;
    }
    eng::RefPtr<FirstUseTips> self(this);
    if (listener_) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_ = nullptr;
    }
    if (auto completion = std::move(completion_))
        completion();
    removeFromParent();
}

} // namespace game
