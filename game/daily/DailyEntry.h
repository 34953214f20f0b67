#pragma once

namespace game {

class KPQButton;

// The daily puzzle calendar as other features reach it.

// Pushes the calendar.
void openDaily();
// Whether the invitation to today's puzzle is due (the home's start-up dialogs ask it in their turn).
bool isDailyDialogReady();
// Shows the invitation over the running scene.
void showDailyDialog();
// The home screen's entry to the calendar: the month and day, today's mark, and a press that opens it.
KPQButton* createDailyEntryButton();

} // namespace game
