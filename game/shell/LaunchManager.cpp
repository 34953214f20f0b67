#include "game/shell/LaunchManager.h"

#include "game/economy/KPQAd.h"
#include "game/library/HelpManager.h"
#include "game/library/StateManager.h"
#include "game/library/UrlManager.h"
#include "game/pet/PetData.h"
#include "game/play/PlayEntry.h"

namespace game {

bool LaunchManager::needFirstWizard() {
    return !PetData::load()->hasName() && StateManager::getInstance().getFinishCount() == 0;
}

void LaunchManager::onAppLaunch() {
    KPQAd::showIfReady();
    // The advertising manager has no launch work: the game shows no interstitial advertising.
    // A puzzle left by closing the game is offered again, unless a link already opened something.
    if (!UrlManager::getInstance().openPendingUrl())
        offerResume();
    // Friends may have finished levels the player asked them for while the game was closed.
    HelpManager::getInstance().checkHelpResult();
}

} // namespace game
