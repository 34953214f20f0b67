#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {
class Label;
}

namespace game {

class Comment;

// One row of the comments list: the author's avatar and name, the comment's age and its text, wrapped,
// under a thin separator. The text is shown exactly as written (never read as markup).
class CommentWidget : public eng::Node {
public:
    static constexpr float kTextLeft = 136.f;
    static constexpr float kRowPadding = 108.f;

    static CommentWidget* create(Comment* comment);

    Comment* getComment() const { return comment_.get(); }
    eng::Label* getTextLabel() const { return text_.get(); }
    eng::Label* getNameLabel() const { return name_.get(); }
    eng::Label* getAgeLabel() const { return age_.get(); }

protected:
    CommentWidget() = default;
    bool init(Comment* comment);

private:
    eng::RefPtr<Comment> comment_;
    eng::RefPtr<eng::Label> text_;
    eng::RefPtr<eng::Label> name_;
    eng::RefPtr<eng::Label> age_;
};

} // namespace game
