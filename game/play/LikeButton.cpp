/*
 * Shows a level's like state and lets a press change it. The button keeps no state of its own:
 * updateContent() reads everything from the level, and runs at creation, right after a press and
 * again when the LevelManager replies.
 */
#include "game/play/LikeButton.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/base/TextFormat.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataSourceType.h"

namespace game {
namespace {

constexpr int kLikeText = 127;  // "Like"
constexpr int kLikedText = 128; // "Liked"
constexpr float kTextSize = 24.f;

} // namespace

LikeButton* LikeButton::create(LevelData* level) {
    auto* button = new LikeButton();
    if (!button->init(level)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool LikeButton::init(LevelData* level) {
    if (!level || !KPQButton::init(""))
        return false;
    level_ = level;
    // level_ has to be set before updateContent() runs, since that reads the level without a null
    // check.
    setCallBack([this](KPQButton*) { onPress(); });
    updateContent();
    return true;
}

void LikeButton::updateContent() {
    const bool liked = level_->isLiked();
    setIcon(liked ? "done/btn_liked.png" : "done/btn_like.png");
    const std::string text =
        level_->isBuiltin() ? L_STR(liked ? kLikedText : kLikeText) : formatNumber(level_->getLikes());
    setText(text, kTextSize);
    doLayout();
}

void LikeButton::onPress() {
    Sounds::playEffect(Sounds::kClick);
    // The heart changes at once; the reply may flip the level back, and the button follows it then. The
    // button is kept until the reply has been handled.
    eng::RefPtr<LikeButton> self(this);
    // The result is ignored on purpose: whether the request succeeded or not, the level holds the
    // state to show, and redrawing from it covers both.
    auto settled = [self](bool) { self->updateContent(); };
    if (level_->isLiked())
        LevelManager::getInstance().unlike(level_.get(), settled);
    else
        LevelManager::getInstance().like(level_.get(), settled);
    // Only packaged, trending and recent levels are counted; a like on a level from another source
    // sends no event.
    const LevelDataSourceType type = level_->getSourceType();
    if (type == LevelDataSourceType::Builtin)
        nimbo::onEvent("Stage_clear_like");
    else if (type == LevelDataSourceType::Trending || type == LevelDataSourceType::Recent)
        nimbo::onEvent("Hot_like");
    updateContent();
}

} // namespace game
