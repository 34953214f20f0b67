#include "game/play/FollowFbDialog.h"

#include "game/base/BuildConfig.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"

namespace game {
namespace {

constexpr int kFollowMessage = 157; // "Do you like this game?\nFollow us on Facebook to\nget more update!"
constexpr int kFollowAction = 158;  // "FOLLOW"

} // namespace

FollowFbDialog* FollowFbDialog::create() {
    auto* dialog = new FollowFbDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

bool FollowFbDialog::init() {
    return initPrompt(L_STR(kFollowMessage), L_STR(kFollowAction), true, [] {
        nimbo::openLink(nimbo::BuildConfig::shared().facebookPageUrl);
        nimbo::onEvent("Like_facebook_click");
    });
}

} // namespace game
