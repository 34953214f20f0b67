/*
 * Shows a downloaded advertisement picture as the dialog's content and reports to KPQAd when it is
 * shown and pressed. createContent() makes the picture from info_ during the base init; init()
 * then adds the callbacks and the close button.
 */
#include "game/shop/KPQAdDialog.h"

#include "engine/base/Log.h"
#include "game/base/Sounds.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/KPQAd.h"
#include "game/shop/AdImageView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

KPQAdDialog* KPQAdDialog::create(const KPQAdInfo& info) {
    auto* dialog = new KPQAdDialog();
    return eng::autoreleasedIf(dialog, dialog->init(info));
}

eng::Node* KPQAdDialog::createContent(eng::Size size) {
    image_ = AdImageView::create(info_.localPath);
    // Without a picture there is no content to show, and a null here is how the failure is passed
    // on.
    if (!image_)
        return nullptr;
    (void)size; // the picture gives the size
    image_->setPosition(getCenter());
    return image_;
}

bool KPQAdDialog::init(const KPQAdInfo& info) {
    // Must come before DialogBase::init(), which leads to createContent(), and that reads
    // info_.localPath.
    info_ = info;
    if (!DialogBase::init({}))
        return false;
    setCancelable(true);
    const eng::Size size = image_->getContentSize();
    image_->setCallback([this] { onPicturePressed(); });

    closeButton_ = KPQButton::create("ad_close.png");
    // In the picture's own coordinates, as the button is its child: on a picture of 600 by 800 it
    // sits at (560, 760).
    closeButton_->setPosition(size.width - 40.f, size.height - 40.f);
    closeButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    image_->addChild(closeButton_, 10);

    // Last step, so a dialog whose picture failed to load counts no impression.
    KPQAd::reportImpression(info_);
    return true;
}

// The dialog stays open after a press, so further presses count again. The click is reported even
// when the link is refused.
void KPQAdDialog::onPicturePressed() {
    if (isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    if (KPQAd::isWebLink(info_.url))
        nimbo::openLink(info_.url);
    else
        eng::logWarning("house ad: only http and https links are opened");
    KPQAd::reportClick(info_);
}

} // namespace game
