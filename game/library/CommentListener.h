#pragma once

namespace game {

// Told when a level's comment list changed (loaded, or a comment added).
class CommentListener {
public:
    virtual void onCommentChanged() = 0;

protected:
    ~CommentListener() = default;
};

} // namespace game
