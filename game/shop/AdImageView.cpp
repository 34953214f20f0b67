/*
 * Shows a picture as a button that lights up while pressed. The same image serves twice, as the
 * visible sprite and as the stencil that cuts a translucent white layer to the picture's shape;
 * press changes toggle that layer and a click runs the callback.
 */
#include "game/shop/AdImageView.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

namespace game {

namespace {

constexpr uint8_t kHighlightAlpha = 0x66;
constexpr float kAlphaThreshold = 0.5f;

} // namespace

AdImageView* AdImageView::create(const std::string& path) {
    auto* view = new AdImageView();
    if (!view->initWithPath(path)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool AdImageView::initWithPath(const std::string& path) {
    if (!eng::Widget::init())
        return false;
    eng::Sprite* picture = eng::Sprite::create(path);
    eng::Sprite* stencil = eng::Sprite::create(path);
    // A picture that cannot be loaded makes create return null, so a finished view has its
    // highlight_ set.
    if (!picture || !stencil)
        return false;
    const eng::Size size = picture->getContentSize();
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    const eng::Vec2 centre(size.width / 2, size.height / 2);
    picture->setPosition(centre);
    addChild(picture);

    stencil->setPosition(centre);
    highlight_ = eng::ClippingNode::create(stencil);
    // Stencil pixels with an alpha below one half are left out, which keeps the highlight off the
    // picture's transparent parts.
    highlight_->setAlphaThreshold(kAlphaThreshold);
    highlight_->addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, kHighlightAlpha), size.width, size.height));
    highlight_->setVisible(false);
    addChild(highlight_, 1);

    setTouchEnabled(true);
    addClickEventListener([this](eng::Widget*) {
        // Without a callback a click does nothing.
        if (callback_)
            callback_();
    });
    return true;
}

void AdImageView::onPressStateChanged(bool highlighted) {
    eng::Widget::onPressStateChanged(highlighted);
    highlight_->setVisible(highlighted);
}

bool AdImageView::isHighlightShown() const {
    return highlight_->isVisible();
}

} // namespace game
