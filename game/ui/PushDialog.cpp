/*
 * Lays out a fixed-size panel with a picture, a close button and, if an action was given, a wide
 * button under the picture. An empty image name makes init() fail before anything is built. Both
 * buttons dismiss the dialog.
 */
#include "game/ui/PushDialog.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/ui/KPQButton.h"
#include "game/ui/UrlSprite.h"

namespace game {
namespace {
constexpr int kOpenText = 711; // "OPEN"
const eng::Size kPanel{640.f, 760.f};
} // namespace

PushDialog* PushDialog::create(const std::string& image, std::function<void()> action) {
    auto* dialog = new PushDialog();
    return eng::autoreleasedIf(dialog, dialog->init(image, std::move(action)));
}

PushDialog* PushDialog::show(const std::string& image, std::function<void()> action) {
    return DialogBase::show<PushDialog>(kPop, 0.f, nullptr, image, std::move(action));
}

bool PushDialog::init(const std::string& image, std::function<void()> action) {
    if (image.empty() || !DialogBase::init(kPanel))
        return false;
    eng::Node* content = getContent();
    image_ = UrlSprite::create({kImageSide, kImageSide}, image);
    // The picture's centre lands at 760 - 40 - 280 = 440, so it spans 160 to 720 and stays clear
    // of the action button, whose top is at 90 + 53 = 143.
    image_->setPosition(kPanel.width / 2, kPanel.height - 40.f - kImageSide / 2);
    content->addChild(image_);

    close_ = KPQButton::create("dialog/close.png");
    close_->setPosition(kPanel.width - 44.f, kPanel.height - 44.f);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(close_, 1);

    // An empty function gets no button, and getActionButton() then returns null.
    if (action) {
        actionButton_ = KPQButton::create();
        actionButton_->setBackground("btn/bg_blue.png", {30.f, 30.f, 4.f, 4.f});
        actionButton_->setContentSize({kImageSide, 106.f});
        actionButton_->setText(L_STR(kOpenText), 36.f);
        actionButton_->enableBold();
        actionButton_->setPosition(kPanel.width / 2, 90.f);
        actionButton_->setCallBack([this, action](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            // A further press on a dialog that is already dismissed must not run the action again.
            if (isDismissed())
                return;
            dismiss();
            action();
        });
        content->addChild(actionButton_);
    }
    return true;
}

} // namespace game
