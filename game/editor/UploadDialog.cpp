/*
 * Puts up the panel where a player names a drawn level, and drives its publishing. A tap on the
 * submit button runs submit(), which trims and checks the name, stores it in the level and calls
 * ensureUserName; the callback from there enters doUpload(), which raises the waiting overlay and
 * calls the level's publish. The reply either closes the panel or shows the text that refusalText
 * picks. While uploading_ is set, a second request and the close button are both blocked, and the
 * pending callbacks hold a reference to the dialog.
 */
#include "game/editor/UploadDialog.h"

#include "engine/nodes/Label.h"
#include "engine/util/Utf8.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/editor/EditorScene.h"
#include "game/library/LevelData.h"
#include "game/model/LevelDataInternal.h"
#include "game/ui/Fonts.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

namespace game {
namespace {

constexpr int kTitleText = 122;        // "NAME YOUR DESIGN"
constexpr int kLineText = 123;         // "Cool names may help you get more likes and followers!"
constexpr int kSubmitText = 124;       // "SUBMIT"
constexpr int kNetworkError = 121;     // "Network error!\nPlease try later."
constexpr int kPlaceholderText = 716;  // "NEW STAGE"
constexpr int kNameTooLong = 707;
constexpr int kRateLimited = 708;
constexpr int kCannotPublish = 709;
constexpr int kNotAuthor = 712;
constexpr int kTooFewPieces = 713;
constexpr int kPieceTooTall = 714;
constexpr int kSignInFirst = 715;
constexpr int kLevelMissing = 705;
constexpr uint32_t kTextColor = 0xFFA4B3D7;
constexpr float kKeyboardDelay = 0.5f;

} // namespace

const eng::Size UploadDialog::kContentSize{694.f, 474.f};

// Codes are compared whole and case-sensitively; the result is a string table number that the
// caller still has to look up with L_STR.
int UploadDialog::refusalText(const std::string& error) {
    if (error.empty() || error == "bad_reply")
        return kNetworkError;
    if (error == "name_too_long")
        return kNameTooLong;
    if (error == "rate_limited")
        return kRateLimited;
    if (error == "too_few_pieces")
        return kTooFewPieces;
    if (error == "piece_too_tall")
        return kPieceTooTall;
    if (error == "not_author")
        return kNotAuthor;
    if (error == "not_found")
        return kLevelMissing;
    if (error == "session_required")
        return kSignInFirst;
    // A code without a branch above ends here, so an unfamiliar refusal still gives the player a
    // message.
    return kCannotPublish;
}

UploadDialog* UploadDialog::create(LevelData* level) {
    auto* dialog = new UploadDialog();
    return eng::autoreleasedIf(dialog, dialog->init(level));
}

UploadDialog* UploadDialog::showDelayed(LevelData* level, float delay) {
    return DialogBase::show<UploadDialog>(kFromBottom, delay, nullptr, level);
}

bool UploadDialog::init(LevelData* level) {
    // A null level is refused before the base is initialised, which is why the later methods use
    // level_ without testing it.
    if (!level || !DialogBase::init(kContentSize))
        return false;
    level_ = level;
    setLocalZOrder(kZOrder);
    const eng::Size size = kContentSize;
    eng::Node* content = getContent();
    content->setPosition(getCenter() + eng::Vec2(0.f, 100.f));
    const eng::Color4B color = eng::Color4B::fromArgb(kTextColor);

    eng::Label* title = eng::Label::createWithSystemFont(L_STR(kTitleText), defaultBoldFontName(), 36.f);
    title->setTextColor(color);
    title->setPosition(size.width / 2, size.height - 60.f);
    content->addChild(title);

    eng::Label* line = eng::Label::createWithSystemFont(L_STR(kLineText), defaultFontName(), 24.f);
    line->setTextColor(color);
    line->setMaxLineWidth(560.f);
    line->setAlignment(eng::TextHAlignment::kCenter);
    // Anchored at its top edge, the text grows downwards when it wraps at 560 and so stays clear
    // of the title above.
    line->setAnchorPoint({0.5f, 1.f});
    line->setPosition(size.width / 2, size.height - 86.f);
    content->addChild(line);

    field_ = GoodEditView::create({560.f, 96.f});
    field_->setBackground("common/input_frame.png", {15.f, 15.f, 8.f, 8.f});
    field_->setFontName(defaultBoldFontName());
    field_->setFontSize(36.f);
    field_->setMaxLength(kMaxNameLength);
    field_->setPlaceHolder(L_STR(kPlaceholderText));
    // The field starts with the shown name, so submitting it untouched writes that name, trimmed,
    // back to the level.
    field_->setText(level->getDisplayName());
    field_->setPosition(347.f, 256.f);
    content->addChild(field_);

    close_ = KPQButton::create("dialog/close.png");
    close_->setPosition(644.f, 430.f);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        // During an upload the tap still clicks but the panel stays, so the reply finds it open.
        if (!uploading_)
            dismiss();
    });
    content->addChild(close_, 1);

    submit_ = KPQButton::create();
    submit_->setBackground("btn/bg_blue.png", {30.f, 30.f, 4.f, 4.f});
    submit_->setContentSize({560.f, 106.f});
    submit_->setText(L_STR(kSubmitText), 36.f);
    submit_->enableBold();
    submit_->setPosition(347.f, 128.f);
    submit_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        submit();
    });
    content->addChild(submit_);
    return true;
}

void UploadDialog::onEnter() {
    DialogBase::onEnter();
    // The keyboard opens on the field once the panel is on its way in.
    eng::RefPtr<GoodEditView> field(field_);
    // The task captures its own reference to the field, which keeps the field alive until the
    // delay has run out even if the dialog goes first.
    getContent()->scheduleOnce([field](float) { field->openKeyboard(); }, kKeyboardDelay, "keyboard");
}

void UploadDialog::submit() {
    if (uploading_ || isDismissed())
        return;
    const std::string name = trimWhiteSpace(field_->getText());
    // Text made only of white space trims to nothing; the level then keeps its name and publishing
    // goes on.
    if (!name.empty()) {
        // The server refuses a longer name; say so before asking it.
        if (eng::utf8::length(name) > size_t(kMaxNameLength)) {
            // Characters are counted here, not bytes: 30 pass, 31 stop before setName, and the
            // level's name is left unchanged.
            Toast::show(L_STR(kNameTooLong));
            return;
        }
        // The name is stored before the request, so it stays on the level even when publishing
        // fails.
        level_->setName(name);
    }
    eng::RefPtr<UploadDialog> self(this);
    // uploading_ is still false while the nick name is being settled, so the player can close the
    // dialog in the meantime. The callback therefore checks that it is neither dismissed nor
    // detached before it uploads.
    EditorScene::ensureUserName([self] {
        if (!self->isDismissed() && self->getParent())
            self->doUpload();
    });
}

void UploadDialog::doUpload() {
    // Two taps can both get past submit() while the nick name is pending; the first to arrive sets
    // the flag and the other stops here.
    if (uploading_)
        return;
    uploading_ = true;
    WaitingDialog::show(WaitingDialog::kBlockTouches);
    eng::RefPtr<UploadDialog> self(this);
    // The overlay and the flag are cleared before the result is looked at. Were that done on
    // success only, a refusal would leave the screen blocked and the submit button without effect.
    level_->publish([self](bool ok, const std::string& error) {
        WaitingDialog::dismiss();
        self->uploading_ = false;
        if (ok) {
            self->dismiss();
            return;
        }
        Toast::show(L_STR(refusalText(error)));
    });
}

} // namespace game
