/*
 * Builds a level card as a subtree under content_ and answers taps on it. Binding goes through
 * setLevel, which drops the old subtree and then adds background, header, thumbnail, lock and
 * footer from the state the level has at that moment. Apart from the picture and its loading mark,
 * a later change of the level needs another setLevel to show. The part pointers are borrowed from
 * the subtree and are null while a part is absent. onTap reads the level's state afresh and picks
 * one destination: admin tools, preview, unlock scene or play.
 */
#include "game/gallery/LevelWidget.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/gallery/AdminToolsDialog.h"
#include "game/gallery/UnlockScene.h"
#include "game/library/LevelData.h"
#include "game/play/PlayEntry.h"
#include "game/social/SocialEntry.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/LevelThumb2.h"
#include "game/ui/ReportDialog.h"
#include "game/ui/RoundUrlSprite.h"
#include "game/ui/SceneStack.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

const eng::Rect kCardInsets{36, 36, 24, 24};
const eng::Rect kPillInsets{32, 20, 4, 4};
constexpr float kThumbSide = 240.f;
constexpr float kThumbY = 218.f;
constexpr float kFooterY = 52.f;
constexpr uint32_t kTextColor = 0xFF5C6E8F;
constexpr uint32_t kSoftColor = 0xFF8B9FBE;

// Adds the text at z 2, above card and pill backgrounds at 0 and 1. The parent owns the label, so
// the returned pointer is good while the label stays there.
eng::Label* label(eng::Node* parent, const std::string& text, float size, uint32_t colour, bool bold,
                  eng::Vec2 at, eng::Vec2 anchor = {0.5f, 0.5f}) {
    eng::Label* l = eng::Label::createWithSystemFont(text, bold ? "bold" : "", size);
    l->setTextColor(eng::Color4B::fromArgb(colour));
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 2);
    return l;
}

// A count on its pill: the icon in the pill's left cap, the number beside it.
eng::Label* pill(eng::Node* parent, const char* frame, const std::string& text, eng::Vec2 at, float width) {
    // A missing frame costs the pill its background but not its number, so the caller still gets a
    // label.
    if (auto* bg = eng::Scale9Sprite::createWithSpriteFrameName(frame, kPillInsets)) {
        bg->setContentSize({width, 44});
        bg->setAnchorPoint({0.5f, 0.5f});
        bg->setPosition(at);
        parent->addChild(bg, 1);
    }
    // The shift of 14 leaves the left part of the pill to the icon: a pill centred on x = 66 has
    // its number centred on x = 80.
    return label(parent, text, 22.f, kTextColor, true, at + eng::Vec2(14, 0));
}

} // namespace

LevelWidget* LevelWidget::create(LevelData* level) {
    auto* card = new LevelWidget();
    if (!eng::autoreleasedIf(card, card->initCard(size())))
        return nullptr;
    // A null level is accepted here: the card is made and stays empty until setLevel gets a real
    // one.
    card->setLevel(level);
    return card;
}

// Fractions are cut, not rounded: 65.9 becomes 65 and prints "01:05", and 0.5 prints "00:00",
// while 0 and below count as no time.
std::string LevelWidget::formatClearTime(float seconds) {
    if (seconds <= 0.f)
        return "--:--";
    const int whole = int(seconds);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

// The children leave together with content_, so the pointers to them are reset in the same step;
// otherwise the getters would hand out dead nodes. level_ is left for the caller to set.
void LevelWidget::clearContent() {
    if (content_)
        content_->removeFromParent();
    content_ = nullptr;
    author_ = footer_ = likes_ = comments_ = nullptr;
    lock_ = badge_ = loading_ = nullptr;
    report_ = nullptr;
    thumb_ = nullptr;
    backgroundName_.clear();
}

void LevelWidget::setLevel(LevelData* level) {
    clearContent();
    level_ = level;
    if (!level)
        return;
    content_ = eng::Node::create();
    content_->setContentSize(size());
    content_->setCascadeOpacityEnabled(true);
    addChild(content_);
    const bool finished = level->isFinished();
    const bool builtin = level->isBuiltin();
    // A negative index counts as 0, because -1 % 4 is -1 in C++ and would lead to a frame named
    // bg_0 below.
    const int index = std::max(0, level->getIndex());

    char frame[32];
    // Finished levels cycle through four coloured frames: index 5 gives 5 % 4 + 1 = 2, so
    // stage/bg_2.png. Unfinished ones share the grey frame.
    if (finished)
        std::snprintf(frame, sizeof frame, "stage/bg_%d.png", index % 4 + 1);
    else
        std::snprintf(frame, sizeof frame, "stage/bg_gray.png");
    backgroundName_ = frame;
    if (auto* bg = eng::Scale9Sprite::createWithSpriteFrameName(frame, kCardInsets)) {
        bg->setContentSize(size());
        bg->setAnchorPoint({0.f, 0.f});
        content_->addChild(bg, 0);
    }

    // Who made it.
    const float headerY = kHeight - 40.f;
    if (builtin) {
        const std::string stage = L_STR2(761, index + 1); // "Stage %d"
        label(content_, stage, 28.f, kTextColor, true, {24, headerY}, {0.f, 0.5f});
        author_ =
            label(content_, L_STR2(191, "KPQ"), 20.f, kSoftColor, false, {24, headerY - 32}, {0.f, 0.5f});
    } else {
        // A level without a user still gets a header: the name falls back to "KPQ", the
        // placeholder avatar stays and no byline button is added.
        const std::string name = level->user ? level->user->getDisplayName() : "KPQ";
        auto* avatar = RoundUrlSprite::create({44, 44});
        avatar->setPlaceHolder("avatar/default.png");
        if (level->user)
            avatar->displayUrl(level->user->avatar);
        avatar->setPosition(44, headerY);
        content_->addChild(avatar, 2);
        author_ =
            label(content_, L_STR2(191, name.c_str()), 20.f, kTextColor, false, {74, headerY}, {0.f, 0.5f});
        const float room = kWidth - 74 - 64;
        if (author_->getContentSize().width > room)
            author_->setScale(room / author_->getContentSize().width);
        // The author's line opens the author's page.
        if (level->user) {
            // A button without a picture, laid over the avatar and the name at z 3. Centred on x =
            // 146 and 260 wide, it covers 16 to 276 and ends before the report button.
            auto* byline = KPQButton::create();
            byline->setContentSize({kWidth - 80, 56});
            byline->setPosition((kWidth - 80) / 2 + 16, headerY);
            // The callback holds its own reference, so the user stays alive as long as the button
            // does, even if the level lets go of it.
            eng::RefPtr<User> author(level->user);
            byline->setCallBack([author](KPQButton*) {
                Sounds::playEffect(Sounds::kClick);
                openUserProfile(author.get());
            });
            content_->addChild(byline, 3);
        }
        report_ = KPQButton::create("stage/report.png");
        report_->setPosition(kWidth - 36, headerY);
        eng::RefPtr<LevelData> keep(level);
        report_->setCallBack([keep](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            ReportDialog::show(keep.get());
        });
        content_->addChild(report_, 3);
    }

    // The picture, or the loading mark while it comes.
    thumb_ = LevelThumb2::create({kThumbSide, kThumbSide});
    thumb_->setPosition(kWidth / 2, kThumbY);
    content_->addChild(thumb_, 1);
    thumb_->setData(level);
    if (!level->data) {
        loading_ = eng::Sprite::createWithSpriteFrameName("stage/loading.png");
        if (loading_) {
            loading_->setPosition(kWidth / 2, kThumbY);
            content_->addChild(loading_, 2);
        }
        // The answer may come after the card has been bound to another level. self keeps the card
        // alive until then, and comparing level_ with the requested level stops an old answer from
        // removing the mark of a newer bind. The mark is created before the call, so an answer
        // given at once finds it too.
        eng::RefPtr<LevelWidget> self(this);
        level->loadData([self, level](bool) {
            if (self->level_.get() == level && self->loading_) {
                self->loading_->removeFromParent();
                self->loading_ = nullptr;
            }
        });
    }
    // The lock does not depend on the picture: at z 3 it lies over both the thumbnail and the
    // loading mark.
    if (level->isLocked()) {
        lock_ = eng::Sprite::createWithSpriteFrameName("stage/lock.png");
        if (lock_) {
            lock_->setPosition(kWidth / 2, kThumbY);
            content_->addChild(lock_, 3);
        }
    }

    // Counts of a player's level, then the time or PLAY.
    float footerX = kWidth / 2;
    // Without the two count pills the footer sits in the middle, at x = 170. With them it moves to
    // x = 272 and narrows from 150 to 112.
    if (!builtin) {
        likes_ = pill(content_, "stage/like_bg.png", std::to_string(level->getLikes()), {66, kFooterY}, 104);
        comments_ =
            pill(content_, "stage/comment_bg.png", std::to_string(level->commentCount), {172, kFooterY}, 104);
        footerX = 272;
    }
    if (finished) {
        footer_ = pill(content_, "stage/time_bg.png", formatClearTime(level->getClearTime()),
                       {footerX, kFooterY}, builtin ? 150.f : 112.f);
        if (level->beatWorldAvg()) {
            badge_ = eng::Sprite::createWithSpriteFrameName("done/badge.png");
            if (badge_) {
                badge_->setPosition(kWidth - 34, kThumbY + kThumbSide / 2 - 4);
                content_->addChild(badge_, 3);
            }
        }
        // The badge was settled above, before this call, so whatever the call brings can change
        // the badge at the next setLevel at the earliest.
        level->loadWorldTime();
    } else {
        if (auto* bg = eng::Scale9Sprite::createWithSpriteFrameName("stage/play_bg.png", kPillInsets)) {
            bg->setContentSize({builtin ? 150.f : 112.f, 48});
            bg->setAnchorPoint({0.5f, 0.5f});
            bg->setPosition(footerX, kFooterY);
            content_->addChild(bg, 1);
        }
        footer_ = label(content_, L_STR(221), 24.f, 0xFFFFFFFF, true, {footerX, kFooterY});
    }
}

void LevelWidget::onTap() {
    if (!level_)
        return;
    Sounds::playEffect(Sounds::kClick);
    // Held for the whole tap, since a dialog or scene opened below could lead to a rebind that
    // replaces level_.
    eng::RefPtr<LevelData> level = level_;
    // These two events are sent whichever branch below takes the tap. The events of the second
    // switch are sent when the tap goes on to LevelOpener.
    switch (level->getSourceType()) {
    case LevelDataSourceType::Liked:
        nimbo::onEvent("Mine_favorite_puzzle_click");
        break;
    case LevelDataSourceType::Mine:
        nimbo::onEvent("Mine_created_puzzle_click");
        break;
    default:
        break;
    }
    // The order of the checks decides: admin tools win over the rest, and finished is tested
    // before locked, so a finished level shows its preview even while it counts as locked.
    if (level->isAdmin()) {
        AdminToolsDialog::show(level.get());
        return;
    }
    if (level->isFinished()) {
        showPreview(level.get());
        return;
    }
    if (level->isLocked()) {
        nimbo::onEvent("Folder_locked_stage_click");
        SceneStack::push<UnlockScene>(kTransitionDelay, 0.2f, level.get());
        return;
    }
    switch (level->getSourceType()) {
    case LevelDataSourceType::Recent:
        nimbo::onEvent("Hot_recent_puzzle_play");
        break;
    case LevelDataSourceType::Trending:
        nimbo::onEvent("Hot_popular_puzzle_play");
        break;
    case LevelDataSourceType::Builtin:
        nimbo::onEvent("Folder_stage_play");
        break;
    default:
        break;
    }
    LevelOpener::open(level.get());
}

} // namespace game
