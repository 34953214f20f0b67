/*
 * Shows a downloaded image scaled to fit a box, with an optional placeholder until then. A request
 * goes through loadImage to UrlImageLoader, whose answer reaches showFile only if url_ still
 * matches. hasImage_ tells a downloaded texture from a placeholder, which decides both what may be
 * dropped from the texture cache and whether a placeholder is still accepted.
 */
#include "game/ui/UrlSprite.h"

#include "game/ui/UrlImageLoader.h"

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace game {

namespace {

// The texture cache and the sprite itself: nobody else shows the image.
constexpr unsigned kLastHolders = 2;

} // namespace

UrlSprite* UrlSprite::create(eng::Size size, const std::string& url) {
    auto* sprite = new UrlSprite();
    if (!sprite->initWithBox(size, url)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool UrlSprite::initWithBox(eng::Size size, const std::string& url) {
    if (!Sprite::init())
        return false;
    // Set before loading, since a cached image is shown within loadImage and showFile scales it by
    // the box.
    box_ = size;
    setContentSize(size);
    if (!url.empty())
        loadImage(url);
    return true;
}

UrlSprite::~UrlSprite() {
    releaseTexture();
}

void UrlSprite::releaseTexture() {
    // A placeholder's texture is left alone, because hasImage_ is still false then. If two sprites
    // show one image, its count is 3: the first to let go leaves it cached, the second removes it.
    eng::Texture* texture = hasImage_ ? getTexture() : nullptr;
    if (texture && texture->referenceCount() <= kLastHolders)
        eng::TextureCache::getInstance().removeTexture(texture);
}

void UrlSprite::setUrl(const std::string& url) {
    // loadImage has no such check, so calling it directly asks again for the same URL.
    if (url == url_)
        return;
    loadImage(url);
}

void UrlSprite::loadImage(const std::string& url) {
    // Must precede the request: the answer may come inside loadUrl and is compared with this
    // value.
    url_ = url;
    eng::RefPtr<UrlSprite> keep(this); // until the answer
    UrlImageLoader::getInstance().loadUrl(url, [keep, url](bool ok, const std::string& path) {
        if (ok && url == keep->url_)
            keep->showFile(path);
    });
}

void UrlSprite::showFile(const std::string& path) {
    releaseTexture();
    eng::Texture* texture = eng::TextureCache::getInstance().addImage(path);
    if (!texture)
        return;
    setTexture(texture);
    const eng::Size size = texture->contentSize();
    setTextureRect({0, 0, size.width, size.height});
    hasImage_ = true;
    // The smaller ratio fits both sides: a 200 by 100 image in a 100 by 100 box is scaled by 0.5
    // to 100 by 50. The check avoids dividing by zero.
    if (size.width > 0 && size.height > 0)
        setScale(std::min(box_.width / size.width, box_.height / size.height));
}

void UrlSprite::setPlaceHolder(const std::string& frameName) {
    if (hasImage_)
        return;
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
        // The content size is now the frame's and no longer the box's, so the placeholder is
        // fitted in the same way as an image.
        const eng::Size size = getContentSize();
        if (size.width > 0 && size.height > 0)
            setScale(std::min(box_.width / size.width, box_.height / size.height));
    }
}

} // namespace game
