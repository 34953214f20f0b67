/*
 * Builds a form of three number fields and two buttons, and turns what is typed into one stored
 * timestamp. Focus runs from month to day to year, by the return key or once a value can take no
 * further digit, and the year's return key does the same as the green button. save() reads the
 * fields and passes them through check(); it then either marks the wrong ones and leaves the
 * dialog open, or stores the date. Saving and cancelling both end in close(), and each returns
 * early once the dialog is dismissed, so the result is reported once.
 */
#include "game/tutorial/BirthDayDialog.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "game/base/Calendar.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/tutorial/NumberField.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"

#include <ctime>
#include <limits>
#include <string>

namespace game {

namespace {

constexpr uint32_t kLabelColor = 0xFFA4B2D5;
constexpr uint32_t kLineColor = 0xFFE6EAF4;
constexpr float kFieldTop = 172.f;
constexpr float kLabelTop = 132.f;
constexpr float kFieldHeight = 110.f;
const eng::Size kButtonSize{278.f, 118.f};
const eng::Rect kButtonInsets{50.f, 50.f, 16.f, 1.f};

int currentLocalYear() {
    const std::time_t now = std::time_t(eng::Clock::nowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

} // namespace

// mktime() reads the fields as local time, so one date gives different seconds in different time
// zones. It also normalises instead of refusing: 31 February would come back as a day in early
// March. Callers therefore have to test the day first, as check() does.
std::optional<int32_t> BirthDayDialog::localMidnight(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    // A negative value lets the library work out whether daylight saving applies on that day. A
    // fixed 0 would put summer dates an hour off midnight where it does.
    date.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&date);
    if (seconds == std::time_t(-1)) // a local midnight is never the second before the epoch
        return std::nullopt;
    // Where time_t has 64 bits, early dates fall outside the stored type: 1 January 1901 in UTC is
    // -2177452800, below the minimum of -2147483648.
    if (int64_t(seconds) < std::numeric_limits<int32_t>::min() ||
        int64_t(seconds) > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(seconds);
}

BirthDayDialog::Check BirthDayDialog::check(int month, int day, int year, int currentYear) {
    Check result;
    result.month = month < 1 || month > 12;
    // An empty field reads as 0 and so fails its range test like any other wrong number. With a
    // current year of 2024, 2023 is the last year accepted.
    result.year = year < kEarliestYear || year >= currentYear;
    // The month's length is looked up only for a valid month. 30 February marks the day alone,
    // while day 31 with month 13 marks the month alone.
    result.day = day < 1 || day > 31 || (!result.month && day > daysInMonth(year, month));
    // The three fields are in range by now, so a failure concerns the date as a whole. 1 May 1901
    // passes the tests above and is reported as a wrong year here.
    if (result.ok() && !localMidnight(year, month, day))
        result.year = true;
    return result;
}

BirthDayDialog* BirthDayDialog::create() {
    auto* dialog = new BirthDayDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

BirthDayDialog* BirthDayDialog::show(eng::Node* scene) {
    return DialogBase::show<BirthDayDialog>(kPop, 0.f, scene);
}

bool BirthDayDialog::init() {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    eng::Node* content = getContent();

    eng::Label* title = eng::Label::createWithTTF(L_STR(12), defaultBoldFontName(), 32.f);
    title->setTextColor(eng::Color4B::fromArgb(kLabelColor));
    title->setAnchorPoint({0.5f, 1.f});
    title->setPosition(kWidth / 2, kHeight - 32.f);
    content->addChild(title);
    auto* line = eng::LayerColor::create(eng::Color4B::fromArgb(kLineColor), kWidth - 88.f, 4.f);
    line->setPosition(44.f, kHeight - 90.f);
    content->addChild(line);

    const float lefts[3] = {44.f, 222.f, 422.f};
    const int labels[3] = {13, 14, 15};
    for (int i = 0; i < 3; ++i) {
        eng::Label* label = eng::Label::createWithTTF(L_STR(labels[i]), defaultBoldFontName(), 24.f);
        label->setTextColor(eng::Color4B::fromArgb(kLabelColor));
        label->setAnchorPoint({0.f, 1.f});
        label->setPosition(lefts[i], kHeight - kLabelTop);
        content->addChild(label);
    }
    month_ = addField(lefts[0], 156.f, "MM", 2);
    day_ = addField(lefts[1], 156.f, "DD", 2);
    year_ = addField(lefts[2], 186.f, "YYYY", 4);
    if (!month_ || !day_ || !year_)
        return false;
    // A month that can take no second digit, or a day that can take none, moves on to the next field.
    month_->setValueChangedCallback([this](NumberField* field) {
        // 1 stays, because 10, 11 or 12 may follow; 01 reads as 1 too and waits for the return
        // key.
        const int value = field->getValue();
        if (value >= 2 && value <= 12)
            day_->requestFocus();
    });
    day_->setValueChangedCallback([this](NumberField* field) {
        // 3 waits for a possible 30 or 31. A value such as 45 does not move on either, and is
        // marked only when the date is saved.
        const int value = field->getValue();
        if (value >= 4 && value <= 31)
            year_->requestFocus();
    });
    month_->setReturnCallback([this](NumberField*) { day_->requestFocus(); });
    day_->setReturnCallback([this](NumberField*) { year_->requestFocus(); });
    year_->setReturnCallback([this](NumberField*) { save(); });

    auto button = [&](const char* background, const char* mark, float x) {
        KPQButton* b = KPQButton::create(mark);
        b->setBackground(background, kButtonInsets);
        b->setContentSize(kButtonSize);
        b->setIconOffset({0.f, 7.f});
        b->setPosition(x, 56.f + kButtonSize.height / 2);
        content->addChild(b);
        return b;
    };
    no_ = button("btn/red118.png", "wizard/btn_no.png", 32.f + kButtonSize.width / 2);
    yes_ = button("btn/green118.png", "wizard/btn_yes.png", kWidth - 32.f - kButtonSize.width / 2);
    no_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        cancel();
    });
    yes_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        save();
    });
    return true;
}

NumberField* BirthDayDialog::addField(float left, float width, const char* placeholder, int digits) {
    NumberField* field = NumberField::create({width, kFieldHeight});
    if (!field)
        return nullptr;
    field->setPlaceHolder(placeholder);
    field->setMaxLength(digits);
    // kFieldTop is measured down from the dialog's top edge, while positions count up from the
    // bottom to the field's centre: 490 - 172 - 55 = 263.
    field->setPosition(left + width / 2, kHeight - kFieldTop - kFieldHeight / 2);
    getContent()->addChild(field);
    return field;
}

void BirthDayDialog::onEnter() {
    DialogBase::onEnter();
    // A dialog that is already dismissed must not open the keyboard again.
    if (!isDismissed())
        month_->requestFocus();
}

void BirthDayDialog::save() {
    if (isDismissed())
        return;
    const int month = month_->getValue();
    const int day = day_->getValue();
    const int year = year_->getValue();
    const Check result = check(month, day, year, currentLocalYear());
    if (result.month)
        month_->showError();
    if (result.day)
        day_->showError();
    if (result.year)
        year_->showError();
    if (!result.ok())
        return;
    // The optional holds a value here, because check() has just called localMidnight() with the
    // same numbers and would have marked the year otherwise.
    Settings::set(Settings::kBirthDay, int(*localMidnight(year, month, day)));
    close(Settings::getUserAge());
}

void BirthDayDialog::cancel() {
    if (isDismissed())
        return;
    // -1 is reported in place of an age, and the stored birthday is left as it was.
    close(-1);
}

void BirthDayDialog::close(int age) {
    // Any of the three may be the one being edited, so all are closed.
    month_->getEditBox()->closeKeyboard();
    day_->getEditBox()->closeKeyboard();
    year_->getEditBox()->closeKeyboard();
    nimbo::onEvent("Set_birthday", "age", std::to_string(age));
    dismiss();
    nimbo::initAd();
}

} // namespace game
