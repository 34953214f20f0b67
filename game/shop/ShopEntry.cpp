#include "game/shop/ShopEntry.h"

#include "engine/scene/Scene.h"
#include "game/bridge/Nimbo.h"
#include "game/shop/CheckInDialog.h"
#include "game/shop/FloatEntryButton.h"
#include "game/shop/KPQAdDialog.h"
#include "game/shop/MoreHintDialog.h"
#include "game/shop/ShopDialog.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr const char* kShopName = "ShopDialog";

// The shop that is open on the current scene and not closing, if any.
bool isShopOpen() {
    eng::Scene* scene = getCurrentScene();
    if (!scene)
        return false;
    for (const auto& child : scene->getChildren()) {
        auto* shop = dynamic_cast<ShopDialog*>(child.get());
        if (shop && !shop->isDismissed())
            return true;
    }
    return false;
}

} // namespace

void openShop(bool fromCoinBadge) {
    if (isShopOpen())
        return; // a second tap, or a second way in, while it is open
    ShopDialog* shop = DialogBase::show<ShopDialog>(DialogBase::kPop, 0.f, nullptr);
    if (!shop)
        return;
    shop->setName(kShopName);
    if (fromCoinBadge)
        nimbo::onEvent("Shop_show");
}

void showMoreHintDialog(std::function<void()> showHint) {
    DialogBase::show<MoreHintDialog>(DialogBase::kPop, 0.f, nullptr, std::move(showHint));
}

} // namespace game

namespace game {

void showCheckIn() {
    DialogBase::show<CheckInDialog>(DialogBase::kPop, 0.f, nullptr);
}

eng::Node* createCheckInEntry() {
    return FloatEntryButton::create();
}

void showHouseAd(const KPQAdInfo& info) {
    DialogBase::show<KPQAdDialog>(DialogBase::kPop, 0.f, nullptr, info);
}

bool isCheckInReady() {
    return CheckInDialog::isReady();
}

} // namespace game
