#include "game/play/RateDialog.h"

#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/pet/PetData.h"
#include "game/play/GameScene.h"
#include "game/ui/Screen.h"

namespace game {
namespace {

constexpr int kRateMessage = 155; // "Do you like this game?\nCould you please give us 5 stars?"
constexpr int kRateAction = 156;  // "RATE IT!"
// Stages from the ninth on bring the rating prompt.
constexpr int kRateFromIndex = 7;

} // namespace

bool RateDialog::isReadyToShow() {
    auto* game = dynamic_cast<GameScene*>(getCurrentScene());
    if (!game || !game->getLevel()->isBuiltin() || game->getLevel()->getIndex() <= kRateFromIndex)
        return false;
    return PetData::load()->isHome() && !Settings::getBool(Settings::kRated, false);
}

RateDialog* RateDialog::create() {
    auto* dialog = new RateDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

bool RateDialog::init() {
    Settings::set(Settings::kRated, true);
    return initPrompt(L_STR(kRateMessage), L_STR(kRateAction), false, [] { nimbo::rateApp(); });
}

} // namespace game
