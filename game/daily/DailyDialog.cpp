/*
 * Decides whether the invitation to today's puzzle is due, then builds it. isReady() only reads
 * the stored time, while init() writes it, so creating the dialog is what starts the waiting
 * period, not closing it. init() then lays out the calendar, the message and both buttons on the
 * content node. Closing just dismisses; playing dismisses and then opens the calendar scene
 * through openDaily().
 */
#include "game/daily/DailyDialog.h"
#include "game/daily/RayLight.h"

#include "game/base/Calendar.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/daily/DailyEntry.h"
#include "game/daily/DailyScene.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"

#include <ctime>

namespace game {

// The cheap reasons to refuse come first: no puzzle today, or one already finished. After that the
// stored time decides, with 0 standing for never shown.
bool DailyDialog::isReady() {
    LevelData* today = LevelManager::getInstance().getToday();
    if (!today || today->isFinished())
        return false;
    const int64_t shown = Settings::getInt(Settings::kLastDailyTime, 0);
    if (shown == 0 || !isToday(shown))
        return true;
    // Reached only when the last showing was earlier today. The comparison is strict: shown at
    // 10:00:00, it is still refused at 10:30:00 (1800 seconds) and due from 10:30:01.
    return eng::Clock::nowSeconds() - shown > kRepeatSeconds;
}

DailyDialog* DailyDialog::create() {
    auto* dialog = new DailyDialog();
    // A failed init() gives up the reference taken by new and the caller gets null; otherwise
    // autorelease() hands that reference over.
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

DailyDialog* DailyDialog::show() {
    return DialogBase::show<DailyDialog>(kPop, 0.f, nullptr);
}

bool DailyDialog::init() {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    DailyScene::loadSheet();
    const int64_t now = eng::Clock::nowSeconds();
    // Stored only once the base dialog is set up, so a failure there leaves the previous time
    // standing and the invitation still due.
    Settings::set(Settings::kLastDailyTime, int(now));
    eng::Node* content = getContent();
    const float middle = kWidth / 2;
    const eng::Color4B dark = eng::Color4B::fromArgb(0xFF333333);

    auto* title = eng::Label::createWithTTF(L_STR(220), defaultBoldFontName(), 40.f);
    title->setTextColor(dark);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(middle, kHeight - 64.f);
    content->addChild(title, 2);

    close_ = KPQButton::create("shop/btn_close.png");
    close_->setPosition(kWidth - 52.f, kHeight - 54.f);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(close_, 3);

    // Today's date on the calendar, a warm light turning behind it (a white one would not show on the
    // white panel).
    const eng::Vec2 calendarAt{middle, kHeight / 2 + 60.f};
    if (auto* light = RayLight::create("daily/light_warm.png", RayLight::Shape{})) {
        light->setScale(2.f);
        light->setPosition(calendarAt);
        light->runAction(eng::RepeatForever::create(eng::RotateBy::create(6.f, 360.f)));
        content->addChild(light, 1);
    }
    if (auto* calendar = eng::Sprite::createWithSpriteFrameName("daily/cup_dialog.png")) {
        calendar->setPosition(calendarAt);
        content->addChild(calendar, 2);
        // Uses the same reading of the clock as the stored time, so the page and the record cannot
        // fall on different days around midnight.
        const std::time_t seconds = std::time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        const float w = calendar->getContentSize().width;
        // tm_mon counts from 0, so January arrives as 0 and is passed as 1. Both labels are
        // children of the calendar sprite, so their positions are in its own coordinates.
        auto* month = eng::Label::createWithTTF(getAbbrMonthName(local.tm_mon + 1), defaultBoldFontName(), 32.f);
        month->setTextColor(eng::Color4B(255, 255, 255, 255));
        month->setAnchorPoint({0.5f, 0.5f});
        month->setPosition(w / 2, 194.f);
        calendar->addChild(month);
        auto* day = eng::Label::createWithTTF(std::to_string(local.tm_mday), defaultBoldFontName(), 80.f);
        day->setTextColor(dark);
        day->setAnchorPoint({0.5f, 0.5f});
        day->setPosition(w / 2, 100.f);
        calendar->addChild(day);
    }

    auto* text = eng::Label::createWithTTF(L_STR(222), defaultFontName(), 30.f, {560.f, 0.f},
                                           eng::TextHAlignment::kCenter);
    text->setTextColor(eng::Color4B::fromArgb(0xFF606060));
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(middle, 230.f);
    content->addChild(text, 2);

    play_ = KPQButton::create();
    play_->setBackground("btn/yellow128.png", eng::Rect(30, 30, 4, 4));
    play_->setText(L_STR(221), 44.f, dark);
    play_->enableBold();
    play_->setContentSize({442.f, 128.f});
    play_->setPosition(middle, 110.f);
    play_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
        // A free function, so nothing of this dialog is needed after dismiss().
        openDaily();
    });
    content->addChild(play_, 3);
    return true;
}

} // namespace game
