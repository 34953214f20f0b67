#pragma once

#include "engine/base/RefPtr.h"
#include "game/ui/DialogBase.h"

#include <string>

namespace game {

class GoodEditView;
class KPQButton;
class LevelData;

// Names a level drawn in the editor and publishes it through its list (LevelData::publish). SUBMIT takes
// the field's text without surrounding white space as the level's name (an empty text keeps the name),
// checks it as the server does (at most kMaxNameLength characters), makes sure the player has a nick
// name, then publishes behind the waiting overlay: success closes the dialog, a refusal or a failure
// says why in a toast and keeps it open for another try (the level stays a draft).
class UploadDialog : public DialogBase {
public:
    static constexpr int kMaxNameLength = 30;
    static const eng::Size kContentSize;

    static UploadDialog* create(LevelData* level);
    // Builds the dialog for `level` and shows it (z 200, from the bottom) after `delay` seconds.
    static UploadDialog* showDelayed(LevelData* level, float delay);

    // The text of the string table that tells the player why a publish failed, from the server's short
    // code (empty: no reply).
    static int refusalText(const std::string& error);

    void submit();
    void doUpload();
    GoodEditView* getField() const { return field_; }
    KPQButton* getSubmitButton() const { return submit_; }
    KPQButton* getCloseButton() const { return close_; }
    LevelData* getLevel() const { return level_.get(); }
    bool isUploading() const { return uploading_; }

    void onEnter() override;

protected:
    UploadDialog() = default;
    bool init(LevelData* level);

private:
    eng::RefPtr<LevelData> level_;
    GoodEditView* field_ = nullptr;
    KPQButton* submit_ = nullptr;
    KPQButton* close_ = nullptr;
    bool uploading_ = false;
};

} // namespace game
