/*
 * Builds the home button for the daily calendar and keeps its date and mark current. initEntry()
 * creates the fixed caption and the date label once, and refresh() fills in what changes with the
 * day. refresh() runs at the end of initEntry() and again on each onEnter(), so a puzzle solved
 * elsewhere shows when the button comes back.
 */
#include "game/daily/DailyEntryButton.h"

#include "game/base/Calendar.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/daily/DailyEntry.h"
#include "game/daily/DailyScene.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/ui/Fonts.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

#include <ctime>

namespace game {

namespace {
constexpr int kZText = 5, kZMark = 6;
}

DailyEntryButton* DailyEntryButton::create() {
    auto* button = new DailyEntryButton();
    if (!button->initEntry()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool DailyEntryButton::initEntry() {
    if (!KPQButton::init("pet/entry_daily.png"))
        return false;
    DailyScene::nameSheet(); // the mark of today's puzzle draws from it, and only when there is one
    const eng::Size size = getContentSize();
    auto* daily = eng::Label::createWithTTF(L_STR(68), defaultBoldFontName(), 20.f);
    daily->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
    daily->setAnchorPoint({0.5f, 0.5f});
    daily->setPosition(size.width / 2, size.height - 38.f);
    addChild(daily, kZText);
    // Must exist before refresh() runs, which writes its text without a null check.
    date_ = eng::Label::createWithTTF("", defaultBoldFontName(), 28.f);
    date_->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    date_->setAnchorPoint({0.5f, 0.5f});
    date_->setPosition(size.width / 2, 46.f);
    addChild(date_, kZText);
    setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        nimbo::onEvent("Home_daily_click");
        openDaily();
    });
    refresh();
    return true;
}

void DailyEntryButton::onEnter() {
    KPQButton::onEnter();
    refresh();
}

void DailyEntryButton::refresh() {
    const std::time_t now = std::time_t(eng::Clock::nowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    date_->setString(getAbbrMonthName(local.tm_mon + 1) + " " + std::to_string(local.tm_mday));

    // The old mark is taken off and the pointer cleared before the early returns below, so
    // getMark() gives null, not a removed sprite, when there is no puzzle or no frame for it.
    if (mark_)
        mark_->removeFromParent();
    mark_ = nullptr;
    LevelData* today = LevelManager::getInstance().getToday();
    // Without a puzzle today this is false, so showsDone() alone does not tell a waiting puzzle
    // from a missing one.
    done_ = today && today->isFinished();
    if (!today)
        return;
    const eng::Size size = getContentSize();
    mark_ = eng::Sprite::createWithSpriteFrameName(done_ ? "home/daily_done.png" : "home/daily_new.png");
    if (!mark_)
        return;
    // The tick on the page's lower left, the tag over its upper right corner.
    mark_->setPosition(done_ ? eng::Vec2(24.f, 40.f) : eng::Vec2(size.width - 14.f, size.height - 10.f));
    addChild(mark_, kZMark);
}

} // namespace game
