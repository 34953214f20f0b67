#pragma once

#include "game/ui/DialogBase.h"

#include "engine/base/RefPtr.h"
#include "engine/ui/EditBoxDelegate.h"

#include <string>

namespace eng {
class EditBox;
class Label;
class ListView;
} // namespace eng

namespace game {

class LevelData;
class SendButton;

// The comments of one level, sliding up from the bottom: a header with the count, a field to write a
// comment with its "Publish" button, and the comments, newest first. A comment is trimmed before it is
// sent; an all-blank one does nothing, one longer than the server takes is refused with a message before
// anything is sent, and one that fails to post stays in the field.
class CommentsDialog : public DialogBase, public eng::EditBoxDelegate {
public:
    static constexpr float kHeight = 1032.f;
    static constexpr float kListHeight = 840.f;
    // The longest comment the server accepts, in characters.
    static constexpr size_t kMaxLength = 200;
    static constexpr int kTagHeader = 10;

    // Shows the dialog over the running scene.
    static CommentsDialog* show(LevelData* level);
    static CommentsDialog* create(LevelData* level);

    void loadComments();
    void buildList();
    void sendComment();

    void editBoxReturn(eng::EditBox* editBox) override;

    LevelData* getLevel() const { return level_.get(); }
    eng::ListView* getList() const { return list_.get(); }
    eng::EditBox* getTextField() const { return textField_.get(); }
    SendButton* getSendButton() const { return sendButton_.get(); }
    eng::Label* getHeader() const { return header_.get(); }

protected:
    CommentsDialog() = default;
    ~CommentsDialog() override;
    bool init(LevelData* level);
    eng::Node* createContent(eng::Size size) override;

private:
    void updateHeader();

    eng::RefPtr<LevelData> level_;
    eng::RefPtr<eng::ListView> list_;
    eng::RefPtr<eng::EditBox> textField_;
    eng::RefPtr<SendButton> sendButton_;
    eng::RefPtr<eng::Label> header_;
};

} // namespace game
