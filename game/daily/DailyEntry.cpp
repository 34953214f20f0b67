/*
 * Forwards each call to the daily scene, dialog or entry button, so callers need none of their
 * headers; only openDaily() adds something, its transition and timing.
 */
#include "game/daily/DailyEntry.h"

#include "game/daily/DailyDialog.h"
#include "game/daily/DailyEntryButton.h"
#include "game/daily/DailyScene.h"
#include "game/ui/SceneStack.h"

namespace game {

namespace {
constexpr float kPushSeconds = 0.15f;
}

void openDaily() {
    SceneStack::push<DailyScene>(kTransitionPushIn, kPushSeconds);
}

bool isDailyDialogReady() {
    return DailyDialog::isReady();
}

void showDailyDialog() {
    DailyDialog::show();
}

KPQButton* createDailyEntryButton() {
    return DailyEntryButton::create();
}

} // namespace game
