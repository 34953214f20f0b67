/*
 * Draws the dog frame by frame, dresses it and lets it speak in bubbles. A timer drives
 * nextFrame(), and showFrame() passes the same animation and frame to the sprite and to its
 * decors, which keeps the clothes in step with the body. PetData reports skin changes while the
 * dog is on stage, between onEnter() and onExit(), and the touch listener is attached for the same
 * span. The emoji and the tips share the place over the head, so showing one hides the other; both
 * are built on first use and then reused.
 */
#include "game/pethome/Pet.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"
#include "engine/ui/RichText.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/model/Random.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"
#include "game/pethome/DecorSprite.h"
#include "game/ui/Fonts.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

struct AnimInfo {
    const char* format;
    int frames;
};

// Indexed directly by the animation id, so the rows must keep the order of the ids. The numbers in
// the file names start at 1, and the count must match the pictures that exist.
const AnimInfo kAnims[kPetAnimCount] = {
    {"pet/idle1/%d.png", 5},    {"pet/game/%d.png", 5},   {"pet/sad/%d.png", 5},     {"pet/lay/%d.png", 4},
    {"pet/box/push_%d.png", 4}, {"cat/idle/%d.png", 4},   {"cat/push/%d.png", 4},    {"pet/bag_on/%d.png", 5},
    {"pet/eat/%d.png", 4},      {"pet/hungry/%d.png", 3}, {"pet/outbox/%d.png", 23},
};

constexpr int kBubbleZ = 99;
constexpr float kFadeSeconds = 0.3f;
constexpr uint32_t kTipsTextColor = 0xFF47363D;
constexpr float kTipsWrapWidth = 400.f;
constexpr int kHideTag = 0x7E7;

eng::SpriteFrame* frameNamed(const std::string& name) {
    return eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
}

// The gentle fade of a bubble after `seconds`, then hidden; `after` runs once it is gone.
void fadeLater(eng::Node* bubble, float seconds, std::function<void()> after = {}) {
    auto* fade = eng::Sequence::create(eng::DelayTime::create(seconds), eng::FadeOut::create(kFadeSeconds),
                                       eng::Hide::create(), eng::CallFunc::create([after] {
                                           // Calling an empty std::function throws, and the
                                           // callers may leave this one out.
                                           if (after)
                                               after();
                                       }));
    fade->setTag(kHideTag);
    bubble->runAction(fade);
}

} // namespace

Pet* Pet::create() {
    auto* pet = new Pet();
    if (!pet->init(true)) {
        pet->release();
        return nullptr;
    }
    pet->autorelease();
    return pet;
}

Pet* Pet::createOther() {
    auto* pet = new Pet();
    if (!pet->init(false)) {
        pet->release();
        return nullptr;
    }
    pet->autorelease();
    return pet;
}

Pet::~Pet() {
    PetData::load()->removeListener(this);
}

const char* Pet::getFrameFormat(int anim) {
    return anim >= 0 && anim < kPetAnimCount ? kAnims[anim].format : "";
}

int Pet::getFrameCount(int anim) {
    return anim >= 0 && anim < kPetAnimCount ? kAnims[anim].frames : 0;
}

std::string Pet::getFrameName(int anim, int frame) {
    char buffer[64];
    // Frames count from 0 and files from 1, so frame 0 of the idle animation is pet/idle1/1.png.
    // An animation out of range has an empty format and gives an empty name.
    std::snprintf(buffer, sizeof buffer, getFrameFormat(anim), frame + 1);
    return buffer;
}

bool Pet::init(bool own) {
    eng::SpriteFrame* first = frameNamed(getFrameName(kPetIdle, 0));
    if (!first || !initWithFrame(first))
        return false;
    own_ = own;
    setScale(kDefaultScale);
    setCascadeOpacityEnabled(true);
    if (own) {
        // The list of skins may also hold items that are not worn, so only outfits become decors.
        for (uint32_t id : PetData::load()->getSkins())
            if (SkinManager::isOutfit(id))
                addDecor(id);
    } else {
        addDecor(kOtherDogItem);
    }
    anim_ = kPetIdle;
    frame_ = 0;
    showFrame();
    schedule([this](float) { nextFrame(); }, kFrameSeconds, "anim");

    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        // Refusing the touch here lets it go on to whatever lies below the dog.
        if (!touchable_ || inGame_ || !isVisible())
            return false;
        // The hit box is in the parent's coordinates, so the touch is converted to the parent's
        // space, not to the dog's own.
        return getHitBox().containsPoint(getParent() ? getParent()->convertToNodeSpace(touch->getLocation())
                                                     : touch->getLocation());
    };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        if (anim_ == kPetLay)
            return;
        const eng::Vec2 at =
            getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        // The finger must also lift over the dog; sliding off it cancels the tap.
        if (!getHitBox().containsPoint(at))
            return;
        nimbo::onEvent("Pet_home_dog_click");
        showRandomActivity();
        Sounds::playEffect(PetData::load()->isHome() ? Sounds::kDogShout : Sounds::kCat);
        if (touchCallback_)
            touchCallback_();
    };
    return true;
}

void Pet::onEnter() {
    Sprite::onEnter();
    PetData* pet = PetData::load();
    // Removing first keeps the dog from being registered twice, which would add each new item's
    // decor twice.
    pet->removeListener(this);
    pet->addListener(this);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
}

void Pet::onExit() {
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    PetData::load()->removeListener(this);
    Sprite::onExit();
}

eng::Rect Pet::getHitBox() const {
    const eng::AffineTransform& toParent = getNodeToParentTransform();
    // Two opposite corners go through the transform and are then sorted, so the box keeps a
    // positive size even when the dog is mirrored and the corners swap sides.
    const eng::Vec2 a = toParent.apply(eng::Vec2(kHitX, kHitY));
    const eng::Vec2 b = toParent.apply(eng::Vec2(kHitX + kHitW, kHitY + kHitH));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void Pet::addDecor(uint32_t id) {
    if (DecorSprite* decor = DecorSprite::create(id)) {
        addChild(decor, SkinManager::getSkinZOrder(id));
        decors_.push_back(decor);
        // A decor added in the middle of an animation joins at the current frame instead of
        // waiting for the next tick.
        decor->setAnimationFrame(anim_, frame_);
    }
}

void Pet::onSkinItemAdded(uint32_t id) {
    // A dog from createOther() is registered with PetData as well, but its clothes are fixed, so
    // it ignores the player's changes.
    if (!own_ || SkinManager::isHouseItem(id))
        return;
    addDecor(id);
}

void Pet::onSkinItemRemoved(uint32_t id) {
    if (!own_ || SkinManager::isHouseItem(id))
        return;
    for (auto it = decors_.begin(); it != decors_.end();) {
        if ((*it)->getItemId() == id) {
            (*it)->removeFromParent();
            // erase() already returns the next element, so the iterator advances by hand only when
            // nothing was removed.
            it = decors_.erase(it);
        } else {
            ++it;
        }
    }
}

// Switches to another animation from its first frame. onDone runs only at the end of kPetOutBox,
// since the other animations loop; starting a different animation replaces a waiting callback
// without calling it.
void Pet::startAnimation(int anim, std::function<void()> onDone) {
    // While the dog is away the cat stands in for it. The swap comes before the comparison below,
    // so asking for kPetGame while the cat already idles changes nothing and does not restart it.
    if (!PetData::load()->isHome()) {
        if (anim == kPetGame)
            anim = kPetCatIdle;
        else if (anim == kPetPush)
            anim = kPetCatPush;
    }
    if (anim == anim_ || anim < 0 || anim >= kPetAnimCount)
        return;
    anim_ = anim;
    frame_ = 0;
    animationDone_ = std::move(onDone);
    showFrame();
    // The bubbles sit at other heights over the sad dog, so they move along with the animation.
    placeEmoji();
    placeTips();
}

void Pet::nextFrame() {
    if (animationPaused_)
        return;
    // The box animation plays once: at its last frame, 22 of 0 to 22, it gives way to the idle one
    // instead of wrapping round.
    if (anim_ == kPetOutBox && frame_ == kAnims[kPetOutBox].frames - 1) {
        // The callback is taken out before it runs, so it can't run twice. The idle animation
        // starts after it and replaces whatever animation the callback began.
        auto done = std::move(animationDone_);
        animationDone_ = nullptr;
        if (done)
            done();
        startAnimation(kPetIdle);
        return;
    }
    frame_ = (frame_ + 1) % kAnims[anim_].frames;
    showFrame();
}

void Pet::showFrame() {
    if (eng::SpriteFrame* frame = frameNamed(getFrameName(anim_, frame_)))
        setSpriteFrame(frame);
    for (DecorSprite* decor : decors_)
        decor->setAnimationFrame(anim_, frame_);
}

void Pet::setInGame() {
    setScale(4.f);
    startAnimation(kPetGame);
    inGame_ = true;
}

void Pet::setInHud() {
    setScale(2.f);
}

void Pet::setInPhoto() {
    // Set directly, because startAnimation() returns early when the dog is already idle and would
    // leave it at whatever frame it had reached. With the timer gone, the dog then stands still
    // for the picture.
    anim_ = kPetIdle;
    frame_ = 0;
    showFrame();
    unschedule("anim");
}

void Pet::setAnimationPaused(bool paused) {
    // Only the frame timer holds: a dog may be moved and scaled while it stands still.
    animationPaused_ = paused;
}

void Pet::placeEmoji() {
    // Beside the top of the head, its tail towards the dog, clear of a hat (which reaches row 55).
    if (emoji_)
        emoji_->setPosition(kEmojiX, anim_ == kPetSad ? kEmojiSadY : kEmojiY);
}

void Pet::showEmoji(int emoji, float seconds) {
    if (tips_ && tips_->isVisible()) {
        tips_->stopAllActions();
        tips_->setVisible(false);
    }
    char name[32];
    // The number is clamped and then counted from 1: both -3 and 0 give pet/emo/1.png, and too
    // large a number gives the last picture.
    std::snprintf(name, sizeof name, "pet/emo/%d.png", std::clamp(emoji, 0, kEmojiCount - 1) + 1);
    if (!emoji_) {
        eng::Sprite* bubble = eng::Sprite::createWithSpriteFrameName("pet/emo/bg.png");
        eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(name);
        if (!bubble || !picture)
            return;
        bubble->setCascadeOpacityEnabled(true);
        bubble->setScale(0.6f);
        picture->setPosition(15.f, 13.f);
        bubble->addChild(picture);
        addChild(bubble, kBubbleZ);
        emoji_ = bubble;
        emojiPicture_ = picture;
    } else if (eng::SpriteFrame* frame = frameNamed(name)) {
        emojiPicture_->setSpriteFrame(frame);
    }
    placeEmoji();
    // A fade left from an earlier call would hide the new emoji too soon, and a finished one has
    // left the opacity at 0.
    emoji_->stopAllActions();
    emoji_->setOpacity(255);
    emoji_->setVisible(true);
    // With no time given the emoji stays until hideEmoji() or until tips take its place.
    if (seconds > 0)
        fadeLater(emoji_.get(), seconds);
}

void Pet::showRandomEmoji() {
    showEmoji(int(randomBelow(PetData::load()->getRandom(), kEmojiCount)), 2.f);
}

void Pet::hideEmoji() {
    if (emoji_) {
        emoji_->stopAllActions();
        emoji_->setVisible(false);
    }
}

bool Pet::isShowingEmoji() const {
    return emoji_ && emoji_->isVisible();
}

void Pet::placeTips() {
    if (!tips_ || !tipsContent_)
        return;
    const float height = tips_->getContentSize().height;
    const float scale = getScale() > 0 ? getScale() : 1.f;
    // The bubble is scaled by the inverse of the dog's scale, so its height is divided by that
    // scale to get the dog's own units; 13 is the part of the arrow below the bubble. At a height
    // of 107 and a scale of 6, (107 + 13) / 2 / 6 puts the centre 10 above the base.
    tips_->setPosition(25.f, (height + 13.f) * 0.5f / scale + (anim_ == kPetSad ? kTipsSadBase : kTipsBase));
}

void Pet::showTips(eng::Node* content, float seconds) {
    if (!content)
        return;
    hideEmoji();
    if (!tips_) {
        eng::Scale9Sprite* bubble =
            eng::Scale9Sprite::createWithSpriteFrameName("e/tips_bg.png", eng::Rect(20, 20, 5, 5));
        eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("e/tips_arrow.png");
        if (!bubble || !arrow)
            return;
        bubble->setCascadeOpacityEnabled(true);
        bubble->addChild(arrow, 1);
        addChild(bubble, kBubbleZ);
        tips_ = bubble;
        tipsArrow_ = arrow;
    }
    if (tipsContent_)
        tipsContent_->removeFromParent();
    // Undoes the dog's own scale, so the text has the same size over a big dog and a small one.
    // The scale is taken when the tips are shown.
    tips_->setScale(1.f / (getScale() > 0 ? getScale() : 1.f));
    const eng::Size inner = content->getBoundingBox().size;
    // The margins are 40 at the sides and 36 above and below: a text of 200 x 40 gets a bubble of
    // 280 x 112.
    const eng::Size size(inner.width + 80.f, inner.height + 72.f);
    tips_->setContentSize(size);
    tipsArrow_->setPosition(size.width / 2, -13.f + tipsArrow_->getContentSize().height / 2);
    content->setAnchorPoint({0.5f, 0.5f});
    content->setPosition(size.width / 2, size.height / 2);
    tips_->addChild(content, 2);
    // Must be set before placeTips(), which does nothing without content.
    tipsContent_ = content;
    placeTips();
    tips_->stopAllActions();
    tips_->setOpacity(255);
    tips_->setVisible(true);
    // Timed tips leave the dog open to taps. Tips without a time stay until they are hidden or
    // replaced, and the dog takes no touches meanwhile.
    if (seconds > 0) {
        touchable_ = true;
        fadeLater(tips_.get(), seconds);
    } else {
        touchable_ = false;
    }
}

void Pet::showTips(const std::string& text, float seconds) {
    eng::Label* label = eng::Label::createWithTTF(text, defaultBoldFontName(), 36.f);
    if (!label)
        return;
    label->setTextColor(eng::Color4B::fromArgb(kTipsTextColor));
    label->setAlignment(eng::TextHAlignment::kCenter);
    // The width is fixed only for long texts, so a short one keeps its own width and a narrow
    // bubble.
    if (label->getContentSize().width > kTipsWrapWidth)
        label->setWidth(kTipsWrapWidth);
    showTips(label, seconds);
}

void Pet::showRichText(const std::string& xml, float seconds) {
    eng::RichTextStyle style;
    style.fontFace = "bold";
    style.fontSize = 36.f;
    style.color = eng::Color4B::fromArgb(kTipsTextColor);
    eng::RichText* text = eng::RichText::createWithXML(xml, style, kTipsWrapWidth);
    if (text)
        showTips(text, seconds);
}

void Pet::hideTips() {
    if (!tips_ || !tips_->isVisible()) {
        touchable_ = true;
        return;
    }
    tips_->stopAllActions();
    // The bubble still counts as visible during the 0.3 seconds of the fade, so isShowingTips()
    // stays true until it ends, though touches are allowed again at once.
    fadeLater(tips_.get(), 0.f);
    touchable_ = true;
}

bool Pet::isShowingTips() const {
    return tips_ && tips_->isVisible();
}

void Pet::showRandomTips() {
    // Picks one of the four strings 30 to 33.
    showTips(L_STR(30 + int(randomBelow(PetData::load()->getRandom(), 4))), 2.f);
}

void Pet::showRandomActivity() {
    // A tap must not wipe out tips that are still being read; an emoji, by contrast, may be
    // replaced at any time.
    if (isShowingTips())
        return;
    // Of the 101 values from 0 to 100, 60 lead to an emoji, about 59 percent; the rest lead to
    // tips.
    if (randomBelow(PetData::load()->getRandom(), 101) < 60)
        showRandomEmoji();
    else
        showRandomTips();
}

} // namespace game
