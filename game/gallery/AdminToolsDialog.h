#pragma once

#include "game/ui/DialogBase.h"

#include "engine/base/RefPtr.h"

#include <vector>

namespace game {

class GoodEditView;
class KPQButton;
class LevelData;
class User;

// The administrator's tools for one level of an administrator list, opened from its card. Every level
// can be played. A reported level (the review queue) is settled: ACCEPT REPORT deletes it, IGNORE REPORT
// returns it to the lists. A gallery or daily-pool level can be moved (SET ORDER with the number typed),
// given to one of the server's own accounts (ASSIGN) or deleted (DELETE, after a confirmation). Each
// request runs behind the waiting overlay; a failure says so in a toast and keeps the dialog, a success
// says "Done!" (and closes the dialog when the level left its list).
class AdminToolsDialog : public DialogBase {
public:
    enum Button { kPlay, kAccept, kIgnore, kOrder, kAssign, kDelete, kButtonCount };

    // The panel fits the level's tools: three rows of buttons for a reported level, four for the others.
    static eng::Size contentSizeFor(const LevelData* level);
    static AdminToolsDialog* create(LevelData* level);
    // Shows the tools over the running scene; null for a level of no administrator list.
    static AdminToolsDialog* show(LevelData* level);

    LevelData* getLevel() const { return level_.get(); }
    // Null when the level's list has no such tool.
    KPQButton* getButton(Button button) const { return buttons_[button]; }
    GoodEditView* getOrderField() const { return orderField_; }

    void play();
    void acceptReport();
    void ignoreReport();
    // The number in the order field; nothing is sent for a field that holds none.
    void setOrder();
    // Loads the assignable accounts and shows the choice.
    void chooseAuthor();
    void assignTo(User* user);
    // Asks first; "YES" deletes.
    void confirmDelete();
    void deleteLevel();

protected:
    AdminToolsDialog() = default;
    bool init(LevelData* level);

private:
    KPQButton* addButton(Button button, int text, eng::Vec2 position, float width, uint32_t look);
    // The waiting overlay until the reply; then a toast, and the dialog closes when `closeOnSuccess`.
    std::function<void(bool)> settle(bool closeOnSuccess);

    eng::RefPtr<LevelData> level_;
    KPQButton* buttons_[kButtonCount] = {};
    GoodEditView* orderField_ = nullptr;
};

// The accounts a level may be given to, one button each (scrolling when there are many); a tap picks that
// account and closes the list.
class AuthorChoiceDialog : public DialogBase {
public:
    using Choice = std::function<void(User* user)>;
    static const eng::Size kContentSize;

    static AuthorChoiceDialog* create(const std::vector<eng::RefPtr<User>>& users, Choice choice);
    int getChoiceCount() const { return int(choices_.size()); }
    KPQButton* getChoice(int index) const { return choices_[size_t(index)]; }

protected:
    AuthorChoiceDialog() = default;
    bool init(const std::vector<eng::RefPtr<User>>& users, Choice choice);

private:
    std::vector<KPQButton*> choices_;
};

} // namespace game
