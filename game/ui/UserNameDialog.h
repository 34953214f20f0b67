#pragma once

#include "game/ui/DialogBase.h"

namespace game {

class GoodEditView;
class KPQButton;

// Asks for the player's nick name: a field of at most kMaxLength characters and SAVE, which sends the
// name to the server (the account's avatar kept) and closes once the server agreed. An empty name or a
// failed request is said in a toast and the dialog stays.
class UserNameDialog : public DialogBase {
public:
    static constexpr int kMaxLength = 30;
    static UserNameDialog* create();

    GoodEditView* getField() const { return field_; }
    KPQButton* getSaveButton() const { return save_; }
    void onSave();

protected:
    UserNameDialog() = default;
    bool init();

private:
    GoodEditView* field_ = nullptr;
    KPQButton* save_ = nullptr;
    bool saving_ = false;
};

} // namespace game
