/*
 * Asks for confirmation and sends one report at a time. A press on the report button goes through
 * onReport() to LevelManager, whose answer comes back in onReported(). Between the two reporting_
 * is set, and both buttons ignore presses.
 */
#include "game/ui/ReportDialog.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

namespace game {
namespace {

constexpr eng::Size kButtonSize{266.f, 88.f};
constexpr float kButtonSpacing = 40.f;
constexpr int kNetworkError = 121;

} // namespace

ReportDialog* ReportDialog::show(LevelData* level) {
    ReportDialog* dialog = create(level);
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

ReportDialog* ReportDialog::create(LevelData* level) {
    auto* dialog = new ReportDialog();
    return eng::autoreleasedIf(dialog, dialog->init(level));
}

bool ReportDialog::init(LevelData* level) {
    // onReport() uses level_ without a check, so a dialog is never set up without a level.
    if (!level)
        return false;
    level_ = level;
    if (!initWithMessage("REPORT THE PUZZLE", "PLEASE MAKE US KNOW\nIF THE CONTENT IS NOT SUITABLE",
                         {kWidth, kTextWidth, kButtonSize.height}))
        return false;
    // Half a button plus half the gap: (266 + 40) / 2 = 153. On the 666 wide panel the centres are
    // at 180 and 486, and the buttons span 47 to 313 and 353 to 619.
    const float dx = (kButtonSize.width + kButtonSpacing) * 0.5f;
    KPQButton* cancel = addButton("btn/bg_gray.png", kButtonSize, "CANCEL", 36.f, -dx);
    cancel->setTag(kCancel);
    cancel->setCallBack([this](KPQButton*) {
        if (isDismissed() || reporting_)
            return;
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    KPQButton* report = addButton("btn/bg_blue.png", kButtonSize, "REPORT", 36.f, dx);
    report->setTag(kReport);
    report->setCallBack([this](KPQButton*) { onReport(); });
    return true;
}

void ReportDialog::onReport() {
    // One report at a time: a second press while the first is on its way sends nothing.
    if (isDismissed() || reporting_)
        return;
    Sounds::playEffect(Sounds::kClick);
    // Set before the request goes out, so that the reset in onReported() comes last even if the
    // answer arrives before report() returns.
    reporting_ = true;
    WaitingDialog::show(WaitingDialog::kBlockTouches);
    switch (level_->getSourceType()) {
    case LevelDataSourceType::Recent:
        nimbo::onEvent("Hot_recent_reported");
        break;
    case LevelDataSourceType::Trending:
        nimbo::onEvent("Hot_popular_reported");
        break;
    default:
        break;
    }
    // The callback holds this reference, which keeps the dialog alive until the answer comes, even
    // if the scene has let go of it by then.
    eng::RefPtr<ReportDialog> self(this);
    LevelManager::getInstance().report(level_.get(), [self](bool ok) { self->onReported(ok); });
}

void ReportDialog::onReported(bool ok) {
    // Cleared on failure too, or the dialog that stays open would refuse another try.
    reporting_ = false;
    WaitingDialog::dismiss();
    if (!ok) {
        Toast::show(L_STR(kNetworkError));
        return;
    }
    Toast::show("Thanks for your reporting.");
    dismiss();
}

} // namespace game
