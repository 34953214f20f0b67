#pragma once

#include "game/ui/DialogBase.h"

#include <cstdint>
#include <optional>

namespace game {

class KPQButton;
class NumberField;

// Asks for the player's date of birth: month, day and year fields, a cancel and a save button. Save
// checks the date, marks each field that is wrong with its error frame, and only a valid date is stored
// (the local midnight of that day, as Unix seconds, in the settings' birthday). Both buttons close the
// dialog, report the age and start the advertising kit.
class BirthDayDialog : public DialogBase {
public:
    static constexpr float kWidth = 640.f;
    static constexpr float kHeight = 490.f;
    static constexpr int kEarliestYear = 1900;

    // Which fields of a date are wrong.
    struct Check {
        bool month = false;
        bool day = false;
        bool year = false;
        bool ok() const { return !month && !day && !year; }
        bool operator==(const Check&) const = default;
    };
    // Month 1 to 12; day 1 to 31 and within the month of that year; year from 1900 to the year before
    // `currentYear`; and the date's local midnight must fit the stored integer (which reaches back to
    // 13 December 1901), else the year is wrong.
    static Check check(int month, int day, int year, int currentYear);
    // The local midnight of a date as Unix seconds; none when it does not fit an int.
    static std::optional<int32_t> localMidnight(int year, int month, int day);

    static BirthDayDialog* create();
    // Pops in on `scene` (the current scene when null).
    static BirthDayDialog* show(eng::Node* scene = nullptr);

    NumberField* getMonthField() const { return month_; }
    NumberField* getDayField() const { return day_; }
    NumberField* getYearField() const { return year_; }
    KPQButton* getSaveButton() const { return yes_; }
    KPQButton* getCancelButton() const { return no_; }

    // What the buttons do.
    void save();
    void cancel();

    void onEnter() override;

protected:
    BirthDayDialog() = default;
    bool init();
    void onCancel() override { cancel(); }

private:
    NumberField* addField(float left, float width, const char* placeholder, int digits);
    void close(int age);

    NumberField* month_ = nullptr;
    NumberField* day_ = nullptr;
    NumberField* year_ = nullptr;
    KPQButton* no_ = nullptr;
    KPQButton* yes_ = nullptr;
};

} // namespace game
