/*
 * Builds messages from server JSON and derives the text shown for them. fromJson fills the fields,
 * and the two getters later choose by the type number, using empty text where the user or level is
 * missing.
 */
#include "game/library/Message.h"

#include "game/base/JsonOpt.h"
#include "game/base/StringTable.h"

namespace game {

Message* Message::fromJson(const nlohmann::json& object) {
    if (!object.is_object())
        return nullptr;
    auto* message = new Message();
    // The caller gets no reference of its own, so whoever keeps the message must hold it in a
    // RefPtr, as MessageManager does.
    message->autorelease();
    opt(object, "type", message->type);
    opt(object, "content", message->content);
    opt(object, "created_at", message->createdAt);
    nlohmann::json member;
    if (opt(object, "user", member))
        if (User* user = User::fromJson(member))
            message->user = user;
    if (opt(object, "level", member) && member.is_object()) {
        message->level = LevelData::create();
        message->level->readJson(member);
        // Relies on the type and the user having been read above.
        if (message->type == kCreated && message->user)
            message->level->user = message->user;
    }
    return message;
}

std::string Message::getTitle() const {
    const std::string name = user ? user->getDisplayName() : std::string();
    switch (type) {
    case kLiked:
        return L_STR2(176, name.c_str());
    case kCommented:
        return L_STR2(177, name.c_str(), level ? level->getDisplayName().c_str() : "");
    case kCreated:
        return L_STR2(178, name.c_str());
    default:
        return {};
    }
}

std::string Message::getContent() const {
    if (type == kCommented)
        return content;
    return level ? level->getDisplayName() : std::string();
}

} // namespace game
