/*
 * Builds autoreleased comments, either stamped with the current time and the player's own profile
 * or read from a JSON object, where a missing or mistyped member leaves its field as it was.
 */
#include "game/online/Comment.h"

#include "game/base/JsonOpt.h"

#include "engine/base/Clock.h"

namespace game {

Comment* Comment::create(int32_t id, std::string content) {
    auto* comment = new Comment();
    comment->id = id;
    comment->content = std::move(content);
    comment->createdAt = eng::Clock::nowSeconds();
    comment->user = User::getMe();
    comment->autorelease();
    return comment;
}

Comment* Comment::fromJson(const nlohmann::json& object) {
    if (!object.is_object())
        return nullptr;
    auto* comment = new Comment();
    comment->autorelease();
    comment->readJson(object);
    return comment;
}

void Comment::readJson(const nlohmann::json& object) {
    opt(object, "id", id);
    opt(object, "content", content);
    opt(object, "created_at", createdAt);
    nlohmann::json author;
    // A profile that User::fromJson refuses does not clear the user already held.
    if (opt(object, "user", author))
        if (User* profile = User::fromJson(author))
            user = profile;
}

} // namespace game
