/*
 * Drives the birthday dialog, and at the end the pet name dialog, in the headless app. Text goes
 * in through the fields or the keyboard, buttons are tapped, and the outcome is read from the
 * looks of the fields, the stored settings or pet data, and the calls recorded by the host. In the
 * birthday tests open() has to run before dialog is used, and simulated time has to be advanced
 * for the dialogs to move on.
 */
#include "game/tutorial/BirthDayDialog.h"

#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextInput.h"
#include "game/base/Settings.h"
#include "game/pet/PetData.h"
#include "game/pethome/PetNameDialog.h"
#include "game/tutorial/NumberField.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"

#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace game;

namespace {

using Look = NumberField::Look;

struct BirthDayDialogTest : testsupport::ShellSceneFixture {
    // The base SetUp comes first because the app is used here. The sprite sheets are loaded before
    // a dialog can ask for their frames, and the tick lets the scene start running before a dialog
    // is shown in it.
    void SetUp() override {
        ShellSceneFixture::SetUp();
        for (const char* sheet : {"res/v2.plist", "res/pet.plist", "res/tutorial.plist"})
            eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        scene = eng::Scene::create();
        app->runScene(scene.get());
        app->tick();
    }
    // Each call replaces the dialog held by the fixture with a new one and lets half a second pass
    // before the test touches it.
    BirthDayDialog* open() {
        dialog = BirthDayDialog::show(scene.get());
        app->advance(0.5);
        return dialog.get();
    }
    eng::RefPtr<eng::Scene> scene;
    // This reference keeps the dialog alive once it has left the scene, so isDismissed() and the
    // looks of its fields can still be read after a save.
    eng::RefPtr<BirthDayDialog> dialog;
};

// std::tm counts years from 1900 and months from 0, so 2 January 2016 goes in as 116, 0, 2. The
// hour, minute and second stay at the zero they were initialised with, which makes it midnight.
int64_t localMidnight(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    // A negative value makes mktime work out whether daylight saving applies on that date; with 0
    // a summer date could come out an hour off.
    date.tm_isdst = -1;
    return int64_t(std::mktime(&date));
}

} // namespace

// The fields as typed, the frame each field shows after SAVE, and whether the date was taken. The clock
// of the headless app reads 2026.
TEST_F(BirthDayDialogTest, SaveChecksEachField) {
    // One save judges all three fields, so several can show an error at once, as the row of empty
    // texts does. The day is checked against the month and the year: 31 fails in April, and 29
    // fails in February 2001 but not in 2004. A row is saved exactly when its three looks are
    // normal.
    struct Case {
        const char* month;
        const char* day;
        const char* year;
        Look monthLook, dayLook, yearLook;
        bool saved;
    } cases[] = {
        {"7", "15", "1990", Look::kNormal, Look::kNormal, Look::kNormal, true},
        {"0", "15", "1990", Look::kError, Look::kNormal, Look::kNormal, false},
        {"13", "15", "1990", Look::kError, Look::kNormal, Look::kNormal, false},
        {"4", "31", "1990", Look::kNormal, Look::kError, Look::kNormal, false}, // April has 30
        {"1", "32", "1990", Look::kNormal, Look::kError, Look::kNormal, false},
        {"1", "0", "1990", Look::kNormal, Look::kError, Look::kNormal, false},
        {"2", "29", "2000", Look::kNormal, Look::kNormal, Look::kNormal, true}, // divisible by 400
        {"2", "29", "2004", Look::kNormal, Look::kNormal, Look::kNormal, true},
        {"2", "29", "2001", Look::kNormal, Look::kError, Look::kNormal, false},
        {"2", "29", "1900", Look::kNormal, Look::kError, Look::kNormal, false}, // by 100, not 400
        {"1", "1", "1899", Look::kNormal, Look::kNormal, Look::kError, false},
        {"1", "1", "2026", Look::kNormal, Look::kNormal, Look::kError, false}, // the current year
        {"12", "31", "2025", Look::kNormal, Look::kNormal, Look::kNormal, true},
        // The stored birthday is a 32-bit count of seconds, which reaches back to December 1901.
        {"1", "1", "1900", Look::kNormal, Look::kNormal, Look::kError, false},
        // Letters and empty fields read as 0.
        {"ab", "15", "1990", Look::kError, Look::kNormal, Look::kNormal, false},
        {"", "", "", Look::kError, Look::kError, Look::kError, false},
        {"7", "1x", "19 0", Look::kNormal, Look::kError, Look::kError, false},
        {"99999999999", "15", "1990", Look::kError, Look::kNormal, Look::kNormal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day + "/" + c.year);
        // Clearing the stored birthday and the recorded calls makes the checks below see this row
        // only.
        Settings::set(Settings::kBirthDay, 0);
        host.clear();
        open();
        dialog->getMonthField()->setText(c.month);
        dialog->getDayField()->setText(c.day);
        dialog->getYearField()->setText(c.year);
        tapNode(dialog->getSaveButton());
        app->advance(0.5);
        EXPECT_EQ(dialog->getMonthField()->getLook(), c.monthLook);
        EXPECT_EQ(dialog->getDayField()->getLook(), c.dayLook);
        EXPECT_EQ(dialog->getYearField()->getLook(), c.yearLook);
        EXPECT_EQ(dialog->isDismissed(), c.saved);
        // Zero stands for no stored birthday. This works because no accepted date in the table
        // lies near 1 January 1970, whose local midnight can itself be 0.
        EXPECT_EQ(Settings::getInt(Settings::kBirthDay, 0) != 0, c.saved);
        EXPECT_EQ(host.callsNamed("initAd").size(), c.saved ? 1u : 0u);
        // A refused date leaves the dialog open, so it is closed before the next row shows
        // another. Whatever calls this makes on the host are dropped by host.clear() in the next
        // round.
        if (!c.saved)
            dialog->cancel();
        app->advance(0.5);
    }
}

TEST_F(BirthDayDialogTest, SavedDateIsItsLocalMidnightAndTheAgeIsReported) {
    open();
    EXPECT_EQ(dialog->getMonthField()->getLook(), Look::kFocused) << "the month takes the focus at once";
    dialog->getMonthField()->setText("1");
    dialog->getDayField()->setText("2");
    dialog->getYearField()->setText("2016");
    tapNode(dialog->getSaveButton());
    EXPECT_EQ(Settings::getInt(Settings::kBirthDay, 0), localMidnight(2016, 1, 2));
    EXPECT_EQ(Settings::getUserAge(), 9); // on 1 January 2026, the day before the tenth birthday
    const auto events = host.callsNamed("onEvent");
    // Stops the test here if no event was sent, since back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().args, (std::vector<std::string>{"Set_birthday", "age", "9"}));
    EXPECT_TRUE(dialog->isDismissed());
}

TEST_F(BirthDayDialogTest, CancelReportsNoAgeAndStoresNothing) {
    open();
    dialog->getMonthField()->setText("7");
    tapNode(dialog->getCancelButton());
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(Settings::getInt(Settings::kBirthDay, 0), 0);
    const auto events = host.callsNamed("onEvent");
    ASSERT_FALSE(events.empty());
    // An age of -1 is reported when no birthday was given.
    EXPECT_EQ(events.back().args, (std::vector<std::string>{"Set_birthday", "age", "-1"}));
    // Cancelling leads to initAd just as saving does; only a refused date, which keeps the dialog
    // open, holds it back.
    EXPECT_EQ(host.callsNamed("initAd").size(), 1u);
}

// Typing moves on as soon as a field can take no further digit; an error frame gives way to typing.
TEST_F(BirthDayDialogTest, TypingMovesTheFocusOn) {
    open();
    auto& keyboard = eng::TextInput::getInstance();
    NumberField* month = dialog->getMonthField();
    NumberField* day = dialog->getDayField();
    NumberField* year = dialog->getYearField();
    // The keyboard types into whichever field has the focus, and the month has it from the start.
    keyboard.insertText("1");
    EXPECT_EQ(keyboard.getClient(), month->getEditBox()) << "1 may become 10, 11 or 12";
    keyboard.insertText("1");
    EXPECT_EQ(keyboard.getClient(), day->getEditBox());
    EXPECT_EQ(month->getLook(), Look::kNormal);
    EXPECT_EQ(day->getLook(), Look::kFocused);
    keyboard.insertText("3");
    EXPECT_EQ(keyboard.getClient(), day->getEditBox()) << "3 may become 30 or 31";
    keyboard.insertText("0");
    EXPECT_EQ(keyboard.getClient(), year->getEditBox());
    keyboard.insertText("19a8x7");
    EXPECT_EQ(year->getText(), "1987") << "only digits are typed";
    EXPECT_EQ(month->getValue(), 11);
    EXPECT_EQ(day->getValue(), 30);

    // 2030 lies beyond the app's clock, while 30 November is a real date, so the year is the field
    // to be refused.
    year->setText("2030");
    tapNode(dialog->getSaveButton());
    EXPECT_EQ(year->getLook(), Look::kError);
    // Backspace goes to the focused field, so the year has to take the focus before the key is
    // sent.
    year->requestFocus();
    keyboard.editKey(eng::TextEditKey::kBackspace);
    EXPECT_EQ(year->getLook(), Look::kFocused);
    // The first backspace left "203"; three more empty the field, so that 1987 is typed into a
    // blank one.
    for (int i = 0; i < 3; ++i)
        keyboard.editKey(eng::TextEditKey::kBackspace);
    keyboard.insertText("1987");
    tapNode(dialog->getSaveButton());
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(Settings::getInt(Settings::kBirthDay, 0), localMidnight(1987, 11, 30));
}

// The dog's name as the story asks for it: trimmed, and a blank name keeps the dialog open.
TEST_F(BirthDayDialogTest, NameIsTrimmedAndABlankOneRefused) {
    struct Case {
        const char* typed;
        const char* stored; // null: refused
    } cases[] = {
        {"Rex", "Rex"},   {"  Lucky ", "Lucky"}, {"\tPip\n", "Pip"},
        {"小狗", "小狗"}, {"", nullptr},         {"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The order matters: a save still running in the background could write the old name back
        // after the file is removed. Unloading last makes the next load() find no file and so a
        // dog without a name.
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        eng::FileUtils::getInstance().remove(PetData::kFileName);
        PetData::unload();
        eng::RefPtr<PetNameDialog> names(PetNameDialog::show());
        ASSERT_TRUE(names);
        app->advance(0.5);
        names->getEditView()->setText(c.typed);
        tapNode(names->getSaveButton());
        EXPECT_EQ(names->isDismissed(), c.stored != nullptr);
        EXPECT_EQ(PetData::load()->hasName(), c.stored != nullptr);
        // A null stored must not reach the comparison below, which would build a string from it.
        if (c.stored) {
            EXPECT_EQ(PetData::load()->getName(), c.stored);
        } else {
            names->dismiss();
        }
        app->advance(0.5);
    }
}
