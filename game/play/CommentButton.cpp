/*
 * Registers with its level as a comment listener while it is on screen and rewrites its count when
 * told of a change. Entering and leaving the scene add and remove the registration, with
 * listening_ recording which state holds so that neither is done twice. A tap opens the comments
 * dialog for the same level.
 */
#include "game/play/CommentButton.h"

#include "game/base/TextFormat.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/play/CommentsDialog.h"

namespace game {

CommentButton* CommentButton::create(bool inGame, LevelData* level) {
    auto* button = new CommentButton();
    if (!button->init(inGame, level)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

// Covers a button destroyed while still registered, which would leave the level with a dangling
// listener.
CommentButton::~CommentButton() {
    if (listening_)
        level_->removeCommentListener(this);
}

bool CommentButton::init(bool inGame, LevelData* level) {
    if (!level || !KPQButton::init(inGame ? "g/btn_comment.png" : "done/btn_comment.png"))
        return false;
    level_ = level;
    inGame_ = inGame;
    if (inGame) {
        setText(formatNumber(level->commentCount), 22.f);
        enableBold();
        setTextMargin(-38.f);
    } else {
        setText(formatNumber(level->commentCount), 28.f);
    }
    setCallBack([this](KPQButton*) {
        CommentsDialog::show(level_.get());
        nimbo::onEvent("DIY_stage_comment");
    });
    doLayout();
    return true;
}

void CommentButton::onEnter() {
    KPQButton::onEnter();
    if (!listening_) {
        level_->addCommentListener(this);
        listening_ = true;
    }
    // Changes made while the button was off screen were not reported to it, so the count is read
    // again on entry.
    onCommentChanged();
}

void CommentButton::onExit() {
    if (listening_) {
        level_->removeCommentListener(this);
        listening_ = false;
    }
    KPQButton::onExit();
}

void CommentButton::onCommentChanged() {
    setText(formatNumber(level_->commentCount));
    doLayout();
}

} // namespace game
