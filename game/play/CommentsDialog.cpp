/*
 * Builds the header and input row once, then fills a list from the level's comments when a load or
 * a post succeeds. The publish button and the keyboard's return key both end in sendComment, which
 * checks the text, marks the button as sending and hands the text to the level. Replies arrive
 * through callbacks that hold a reference to the dialog, so it may be dismissed while a request is
 * still running. The level owns the comments and their count; the dialog reads them again after
 * each change.
 */
#include "game/play/CommentsDialog.h"

#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/online/Comment.h"
#include "game/play/CommentWidget.h"
#include "game/play/SendButton.h"
#include "game/ui/Fonts.h"
#include "game/ui/Screen.h"
#include "game/ui/Toast.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"

namespace game {
namespace {

constexpr int kNetworkError = 121; // "Network error!\nPlease try later."
constexpr int kHeaderText = 189;   // "COMMENTS  %d"
constexpr int kPlaceholder = 190;  // "Input your comment here"
constexpr int kTooLongText = 300;  // "A comment can have at most 200 characters"
constexpr uint32_t kInfoColor = 0xFF8B9FBE;
constexpr uint32_t kTextColor = 0xFF333333;
constexpr float kInputHeight = 82.f;

// Cuts blanks from both ends and leaves inner ones alone: "  a b \n" becomes "a b". A text of
// blanks alone gives an empty string, which sendComment then ignores.
std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Characters (code points) of a UTF-8 text, as the server counts them.
size_t characters(const std::string& text) {
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped, so "é", stored as two
    // bytes, counts once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

CommentsDialog* CommentsDialog::show(LevelData* level) {
    CommentsDialog* dialog = create(level);
    if (dialog)
        dialog->doShow(kFromBottom, 0.f, nullptr);
    return dialog;
}

CommentsDialog* CommentsDialog::create(LevelData* level) {
    auto* dialog = new CommentsDialog();
    return eng::autoreleasedIf(dialog, dialog->init(level));
}

// The text field is reference-counted and may outlive the dialog, so its pointer back to the
// dialog is cleared here.
CommentsDialog::~CommentsDialog() {
    if (textField_)
        textField_->setDelegate(nullptr);
}

bool CommentsDialog::init(LevelData* level) {
    if (!level)
        return false;
    level_ = level;
    if (!DialogBase::init({getScreenSize().width, kHeight}))
        return false;
    eng::Node* content = getContent();
    const float width = content->getContentSize().width;

    // Header: the icon and the count.
    if (eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName("comment/ic_comment.png")) {
        icon->setPosition(56.f, kHeight - 40.f);
        content->addChild(icon);
    }
    header_ = eng::Label::createWithSystemFont("", defaultBoldFontName(), 24.f);
    header_->setTextColor(eng::Color4B::fromArgb(kInfoColor));
    header_->setAnchorPoint({0.f, 0.5f});
    header_->setPosition(84.f, kHeight - 40.f);
    header_->setTag(kTagHeader);
    content->addChild(header_.get());
    // Shows the count the level already holds; the list follows once loadComments has its reply.
    updateHeader();

    // The input row: the field on its rounded background and the publish button beside it.
    const float inputWidth = width - 216.f;
    // This centres the row at 911, so the field's background spans 870 to 952 and stays clear of
    // the list, which ends at kListHeight (840).
    const float rowY = kHeight - 80.f - kInputHeight / 2;
    if (eng::Scale9Sprite* background =
            eng::Scale9Sprite::createWithSpriteFrameName("comment/input_bg.png", eng::Rect(10, 40, 20, 2))) {
        background->setContentSize({inputWidth, kInputHeight});
        background->setAnchorPoint({0.f, 0.5f});
        background->setPosition(38.f, rowY);
        content->addChild(background);
    }
    // The field is 32 narrower than its background and shares its centre, which leaves 16 on each
    // side. With a width of 750 the background is 534 wide and both are centred at x = 305.
    textField_ = eng::EditBox::create({inputWidth - 32.f, 40.f});
    textField_->setFont(defaultFontName(), 28.f);
    textField_->setFontColor(eng::Color4B::fromArgb(kTextColor));
    textField_->setPlaceHolder(L_STR(kPlaceholder));
    textField_->setPlaceholderFont(defaultFontName(), 28.f);
    textField_->setPlaceholderFontColor(eng::Color4B::fromArgb(kInfoColor));
    textField_->setInputMode(eng::EditBox::InputMode::kSingleLine);
    textField_->setReturnType(eng::EditBox::ReturnType::kSend);
    textField_->setDelegate(this);
    textField_->setAnchorPoint({0.5f, 0.5f});
    textField_->setPosition(38.f + inputWidth / 2, rowY);
    content->addChild(textField_.get());

    sendButton_ = SendButton::create();
    sendButton_->setPosition(38.f + inputWidth + 76.f, rowY);
    sendButton_->setCallBack([this](KPQButton*) { sendComment(); });
    content->addChild(sendButton_.get());

    loadComments();
    return true;
}

eng::Node* CommentsDialog::createContent(eng::Size size) {
    auto* content = eng::LayerColor::create({255, 255, 255, 255}, size.width, size.height);
    content->setPosition(0.f, 0.f);
    return content;
}

void CommentsDialog::updateHeader() {
    header_->setString(L_STR2(kHeaderText, int(level_->commentCount)));
}

// A failed load shows no message and leaves the list as it was, or absent if none was built yet.
void CommentsDialog::loadComments() {
    eng::RefPtr<CommentsDialog> keep(this); // until the reply is handled
    level_->loadComments([keep](bool ok) {
        if (ok)
            keep->buildList();
    });
}

// The list view is made on the first call and emptied on later ones, so a rebuild does not stack a
// second list over the first. Rows follow the order of the level's comments, and a comment whose
// row cannot be made is passed over.
void CommentsDialog::buildList() {
    if (!list_) {
        list_ = eng::ListView::create({getScreenSize().width, kListHeight});
        list_->setBounceEnabled(true);
        list_->setPadding(0.f, 0.f, 0.f, 100.f);
        list_->setPosition(0.f, 0.f);
        getContent()->addChild(list_.get());
    } else {
        list_->removeAllItems();
    }
    for (const auto& comment : level_->comments)
        if (CommentWidget* row = CommentWidget::create(comment.get()))
            list_->pushBackItem(row);
    list_->forceDoLayout();
    updateHeader();
}

void CommentsDialog::editBoxReturn(eng::EditBox*) {
    sendComment();
}

void CommentsDialog::sendComment() {
    // The return key reaches this method without going through the button, so a post in progress
    // is checked for here.
    if (sendButton_->isSending())
        return;
    const std::string text = trim(textField_->getText());
    if (text.empty())
        return;
    // A text of exactly 200 characters passes and one of 201 is refused, counted after trimming.
    if (characters(text) > kMaxLength) {
        Toast::show(L_STR(kTooLongText));
        return;
    }
    eng::RefPtr<CommentsDialog> keep(this); // until the reply is handled
    // Set before the request starts, so that a reply given during the call still finds the state
    // it has to reset.
    sendButton_->setSending(true);
    level_->addComment(text, [keep](bool ok) {
        if (ok) {
            keep->updateHeader();
            // The field is emptied on success alone; after a failure the text stays there to be
            // sent again.
            keep->textField_->setText("");
            keep->buildList();
        } else {
            Toast::show(L_STR(kNetworkError));
        }
        keep->sendButton_->setSending(false);
    });
    nimbo::onEvent("DIY_stage_comment_published");
}

} // namespace game
