#pragma once

#include "game/ui/PetDialog.h"

#include "engine/base/RefPtr.h"

namespace game {

class LevelData;

// Asks whether to report a level as unsuitable. "REPORT" sends the report behind the waiting overlay
// and closes the dialog with a thank-you once the server has it; when it fails the dialog stays, with a
// network-error toast, so the player can try again. "CANCEL" closes it.
class ReportDialog : public PetDialog {
public:
    static constexpr float kWidth = 666.f;
    static constexpr float kTextWidth = 566.f;

    // Shows the dialog for `level` on the current scene.
    static ReportDialog* show(LevelData* level);
    static ReportDialog* create(LevelData* level);

    LevelData* getLevel() const { return level_.get(); }
    bool isReporting() const { return reporting_; }

    // The buttons' tags.
    static constexpr int kCancel = 0;
    static constexpr int kReport = 1;

protected:
    ReportDialog() = default;
    bool init(LevelData* level);

private:
    void onReport();
    void onReported(bool ok);

    eng::RefPtr<LevelData> level_;
    bool reporting_ = false;
};

} // namespace game
