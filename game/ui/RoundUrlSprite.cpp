/*
 * Turns a downloaded image file into a circular picture inside a node. displayUrl records the
 * wanted URL and loadImage asks for it; the answer reaches showFile if that URL is still the
 * wanted one. createRoundSprite does the clipping for both the image and the placeholder, and the
 * two are not kept together: the image removes the placeholder, and setPlaceHolder does nothing
 * once an image is up. texture_ holds a reference of its own so that clearTextureCache can tell
 * whether the cache entry is still used elsewhere.
 */
#include "game/ui/RoundUrlSprite.h"

#include "game/ui/UrlImageLoader.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace game {

namespace {

// The texture cache and this node's reference: nobody else shows the image.
constexpr unsigned kLastHolders = 2;
constexpr int kZBorder = 1;

} // namespace

RoundUrlSprite* RoundUrlSprite::create(eng::Size size, const std::string& url) {
    auto* node = new RoundUrlSprite();
    if (!node->initWithSize(size, url)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool RoundUrlSprite::initWithSize(eng::Size size, const std::string& url) {
    if (!Node::init())
        return false;
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    displayUrl(url);
    return true;
}

// The children are still alive here, since the base destructor runs later, so the count in
// clearTextureCache includes the sprite inside content_.
RoundUrlSprite::~RoundUrlSprite() {
    clearTextureCache();
}

void RoundUrlSprite::clearTextureCache() {
    if (!texture_)
        return;
    // With content_ set, up to 3 references (cache, texture_, sprite) mean no other user, without
    // it up to 2. A fourth, such as a second node showing the same file, leaves the cache entry in
    // place.
    eng::Texture* texture = texture_.get();
    // Beside the cache and the sprite showing it (while the content lives), this node's own reference.
    if (texture->referenceCount() <= kLastHolders + (content_ ? 1u : 0u))
        eng::TextureCache::getInstance().removeTexture(texture);
    texture_ = nullptr;
}

// An empty URL starts no load and leaves the present image up, but it still makes the answer of an
// earlier download stale.
void RoundUrlSprite::displayUrl(const std::string& url) {
    url_ = url;
    if (!url.empty())
        loadImage(url);
}

// Does not store its argument: called directly with a URL other than url_, it loads the file but
// the answer is dropped.
void RoundUrlSprite::loadImage(const std::string& url) {
    eng::RefPtr<RoundUrlSprite> keep(this); // until the answer
    UrlImageLoader::getInstance().loadUrl(url, [keep, url](bool ok, const std::string& path) {
        if (ok && url == keep->url_)
            keep->showFile(path);
    });
}

void RoundUrlSprite::showFile(const std::string& path) {
    if (content_) {
        content_->removeFromParent();
        content_ = nullptr;
    }
    // If the file gives no sprite, the placeholder stays, because it is removed further down,
    // after the new content is in.
    eng::Sprite* sprite = eng::Sprite::create(path);
    if (!sprite)
        return;
    texture_ = sprite->getTexture();
    content_ = createRoundSprite(sprite);
    addChild(content_);
    if (placeholder_) {
        placeholder_->removeFromParent();
        placeholder_ = nullptr;
    }
}

eng::Node* RoundUrlSprite::createRoundSprite(eng::Sprite* sprite) {
    const eng::Size s{getContentSize().width + 4, getContentSize().height + 4};
    const eng::Size image = sprite->getContentSize();
    if (image.width > 0 && image.height > 0)
        sprite->setScale(std::min(s.width / image.width, s.height / image.height));
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(s.width / 2, s.height / 2);
    // For a node 100 wide, s is 104 and the circle has radius 52 around (52, 52) with 104
    // segments; the shift by (-2, -2) puts its centre at (50, 50), the node's middle.
    auto* stencil = eng::DrawNode::create();
    const float radius = s.width / 2;
    stencil->drawSolidCircle({radius, radius}, radius, 0.f, unsigned(int(radius) * 2),
                             eng::Color4F(1, 1, 1, 1));
    auto* clip = eng::ClippingNode::create(stencil);
    clip->setContentSize(s);
    clip->setCascadeOpacityEnabled(true);
    clip->addChild(sprite);
    clip->setPosition(-2, -2);
    return clip;
}

void RoundUrlSprite::setPlaceHolder(const std::string& frameName) {
    if (content_)
        return;
    // The new sprite is made before the old placeholder goes, so an unknown frame name leaves the
    // old one showing.
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite)
        return;
    if (placeholder_)
        placeholder_->removeFromParent();
    placeholder_ = createRoundSprite(sprite);
    addChild(placeholder_);
}

void RoundUrlSprite::setBorderRes(const std::string& frameName) {
    borderRes_ = frameName;
    if (borderWidth_ > 0.f)
        createBorder();
}

void RoundUrlSprite::setBorderWidth(float width) {
    borderWidth_ = width;
    // Without a frame name createBorder makes nothing, but the width is kept and a later
    // setBorderRes builds the ring from it if it is above 0.
    if (!border_) {
        createBorder();
        return;
    }
    const float ring = border_->getContentSize().width;
    if (ring > 0)
        border_->setScale((getContentSize().width + 2 * borderWidth_) / ring);
}

void RoundUrlSprite::createBorder() {
    if (borderRes_.empty())
        return;
    if (border_) {
        border_->removeFromParent();
        border_ = nullptr;
    }
    border_ = eng::Sprite::createWithSpriteFrameName(borderRes_);
    if (!border_)
        return;
    const float ring = border_->getContentSize().width;
    // Scales the ring's outer edge to the node's width plus the border on both sides: node 100,
    // border 5 and a frame 120 wide give 110 / 120, about 0.92.
    if (ring > 0)
        border_->setScale((getContentSize().width + 2 * borderWidth_) / ring);
    border_->setAnchorPoint({0.5f, 0.5f});
    border_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(border_, kZBorder);
}

} // namespace game
