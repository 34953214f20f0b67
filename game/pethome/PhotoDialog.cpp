/*
 * Shows one photo the dog has brought, shares it as a freshly composed picture, and closes either
 * by shrinking or by flying the photo to a given point. create() admits only photos the player
 * owns, and init() lays out the print and one button per share platform. Sharing and closing both
 * finish later than the press that starts them, so sharing_ and closing_ block repeats, and the
 * pending callbacks hold a reference to the dialog.
 */
#include "game/pethome/PhotoDialog.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/BuildConfig.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/pet/PetData.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/ShareImage.h"
#include "game/ui/Toast.h"

#include <algorithm>

namespace game {

namespace {

constexpr int kShareFailedText = 791;
constexpr uint32_t kNameColor = 0xFF333333;
constexpr uint32_t kPlatformColor = 0xFF8B9FBE;
constexpr float kPrintWidth = 616.f;
constexpr float kPrintHeight = 456.f;
constexpr float kPrintY = 480.f;
constexpr float kShareY = 118.f;
constexpr float kShareGap = 150.f;
constexpr float kFlySeconds = 0.2f;
constexpr float kFadeSeconds = 0.1f;

} // namespace

void showPhoto(int index) {
    PhotoDialog::show(index);
}

std::string PhotoDialog::getShareMessage() {
    return "Look what my dog brought me from trip! Raise a dog and play puzzles with me in Tessaly! Get it "
           "FREE "
           "from Google Play: " +
           nimbo::BuildConfig::shared().storeShortUrl;
}

PhotoDialog* PhotoDialog::create(int index) {
    const std::vector<int>& photos = PetData::load()->getPhotos();
    // The index must be in range and among the photos in PetData; otherwise the result is null and
    // no dialog is built, which show() passes on to its caller.
    if (index < 0 || index >= PetData::kPhotoCount ||
        std::find(photos.begin(), photos.end(), index) == photos.end())
        return nullptr;
    auto* dialog = new PhotoDialog();
    return eng::autoreleasedIf(dialog, dialog->init(index));
}

PhotoDialog* PhotoDialog::show(int index) {
    PhotoDialog* dialog = create(index);
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

bool PhotoDialog::init(int index) {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    index_ = index;
    eng::Node* panel = getContent();

    auto* name = eng::Label::createWithTTF(PetData::getPhotoName(index), defaultBoldFontName(), 42.f);
    name->setTextColor(eng::Color4B::fromArgb(kNameColor));
    name->setPosition(kWidth / 2, kHeight - 70.f);
    panel->addChild(name, 2);

    close_ = KPQButton::create("dialog/close.png");
    close_->setPosition(kWidth - 50.f, kHeight - 50.f);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        close();
    });
    panel->addChild(close_, 3);

    if (auto* card =
            eng::Scale9Sprite::createWithSpriteFrameName("photo/pic_shadow.png", eng::Rect(24, 24, 12, 12))) {
        card->setContentSize({kPrintWidth, kPrintHeight});
        card->setPosition(kWidth / 2, kPrintY);
        panel->addChild(card, 1);
        print_ = card;
    }
    photo_ = eng::Sprite::createWithSpriteFrameName(PetData::getPhotoRes(index));
    // Missing art leaves photo_ null and the dialog still opens; close() then takes the plain way
    // out.
    if (photo_) {
        photo_->setScale(kPhotoScale);
        photo_->setPosition(kWidth / 2, kPrintY + 4.f);
        panel->addChild(photo_, 2);
    }

    const std::vector<int> platforms = nimbo::getSharePlatforms();
    // Centres the row: with three platforms it starts 150 left of the middle and ends 150 right of
    // it, with two it spans -75 to +75. The count becomes a float before 1 is subtracted, because
    // an unsigned 0 would wrap round.
    const float left = kWidth / 2 - kShareGap * (float(platforms.size()) - 1.f) / 2;
    for (size_t i = 0; i < platforms.size(); ++i) {
        const int platform = platforms[i];
        KPQButton* button = KPQButton::create(getPlatformIcon(platform));
        button->setText(getPlatformName(platform), 24.f, eng::Color4B::fromArgb(kPlatformColor));
        button->setTextAlign(KPQButton::kVertical);
        button->setTextMargin(6.f);
        button->setPosition(left + kShareGap * float(i), kShareY);
        button->setCallBack([this, platform](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            share(platform);
        });
        panel->addChild(button, 2);
        shareButtons_.push_back(button);
    }
    return true;
}

// Composes a separate node tree at the share size, so the picture sent carries the photo and the
// logo but none of the dialog's buttons. The node is not added to the scene.
eng::Node* PhotoDialog::createShareImage() const {
    eng::Node* root = eng::Node::create();
    root->setContentSize({kShareWidth, kShareHeight});
    if (auto* picture = eng::Sprite::createWithSpriteFrameName(PetData::getPhotoRes(index_))) {
        picture->setScale(kSharePhotoScale);
        picture->setPosition(kShareWidth / 2, kShareHeight / 2);
        root->addChild(picture, 0);
    }
    if (auto* logo = eng::Sprite::create("res/logo_share.png")) {
        logo->setAnchorPoint({0.f, 0.f});
        logo->setPosition(18.f, 10.f);
        root->addChild(logo, 1);
    }
    return root;
}

void PhotoDialog::share(int platform) {
    if (sharing_ || closing_ || isDismissed())
        return;
    sharing_ = true;
    // The callback may come after the dialog has closed, as close() does not wait for a share;
    // this reference keeps the object alive until then.
    eng::RefPtr<PhotoDialog> self(this);
    saveShareImage(createShareImage(), {kShareWidth, kShareHeight},
                   [self, platform](const std::string& path) {
                       // Cleared on failure as well as on success, so the player can try again. An
                       // empty path is how a failed save is reported.
                       self->sharing_ = false;
                       if (path.empty()) {
                           Toast::show(L_STR(kShareFailedText));
                           return;
                       }
                       nimbo::share(platform, "", getShareMessage(), path, "");
                   });
}

void PhotoDialog::close() {
    // On the flying path the dialog is dismissed only 0.3 s later, so isDismissed() alone would
    // let a second press start the flight again.
    if (closing_ || isDismissed())
        return;
    closing_ = true;
    if (!flyTo_ || !photo_) {
        dismiss(kShrink);
        return;
    }
    // The photo flies into the album button, shrinking to half, while the rest of the dialog fades.
    eng::Node* panel = getContent();
    // The photo is a child of the panel, so the target has to be in the panel's coordinates for
    // MoveTo.
    const eng::Vec2 target = panel->convertToNodeSpace(*flyTo_);
    photo_->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::MoveTo::create(kFlySeconds, target),
                                                 eng::ScaleTo::create(kFlySeconds, kPhotoScale / 2)),
                              eng::FadeOut::create(kFadeSeconds)));
    // The card is null when its art was missing, hence the check.
    for (eng::Node* part : {static_cast<eng::Node*>(print_), static_cast<eng::Node*>(close_)})
        if (part)
            part->runAction(eng::FadeOut::create(kFlySeconds));
    eng::RefPtr<PhotoDialog> self(this);
    // The delay is the length of the photo's sequence: 0.2 s of moving and shrinking together,
    // then 0.1 s of fading. Dismissing earlier would cut the flight short.
    scheduleOnce([self](float) { self->dismiss(kFadeOut); }, kFlySeconds + kFadeSeconds, "fly");
    // Keeps a cancel from dismissing the dialog while the photo is still in flight.
    setCancelable(false);
}

} // namespace game
