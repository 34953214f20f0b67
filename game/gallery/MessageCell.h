#pragma once

#include "game/ui/TableViewCell.h"

#include "engine/base/RefPtr.h"

namespace eng {
class Label;
}

namespace game {

class Message;
class RoundUrlSprite;

// A row of the message list: the sender's avatar, the title on one line, the content wrapped below it,
// the message's age and an arrow, on white with a hairline along the top. As tall as its content + 120.
class MessageCell : public TableViewCell {
public:
    static MessageCell* create();
    // The row height a message needs.
    static float heightFor(const Message* message);

    void bind(Message* message);
    Message* getMessage() const { return message_.get(); }
    eng::Label* getTitleLabel() const { return title_; }
    eng::Label* getContentLabel() const { return content_; }
    eng::Label* getAgeLabel() const { return age_; }

protected:
    MessageCell() = default;
    bool initCell();

private:
    eng::RefPtr<Message> message_;
    eng::Node* body_ = nullptr;
    eng::Label* title_ = nullptr;
    eng::Label* content_ = nullptr;
    eng::Label* age_ = nullptr;
};

} // namespace game
