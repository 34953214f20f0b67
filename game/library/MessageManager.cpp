/*
 * Fetches the player's messages and tells the listeners when the request has ended. The list and
 * its time stamp change together, and only for a reply that holds a message array.
 */
#include "game/library/MessageManager.h"

#include "game/base/JsonOpt.h"
#include "game/online/FriendManager.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/Clock.h"
#include "engine/base/JsonRead.h"

#include <memory>

namespace game {

namespace {

std::unique_ptr<MessageManager>& instance() {
    static std::unique_ptr<MessageManager> manager;
    return manager;
}

} // namespace

MessageManager& MessageManager::getInstance() {
    auto& manager = instance();
    if (!manager)
        manager.reset(new MessageManager());
    return *manager;
}

void MessageManager::unload() {
    instance().reset();
}

bool MessageManager::needRefresh() const {
    return FriendManager::passed(lastRefresh_, 60);
}

void MessageManager::refresh() {
    NetworkUtils::GET("messages", [](bool ok, const std::string& body) {
        // Looked up when the reply arrives, so an unload() in between leaves no dangling pointer
        // here.
        MessageManager& manager = getInstance();
        nlohmann::json reply = ok ? eng::readJson(body) : nlohmann::json();
        nlohmann::json list;
        if (reply.is_object() && opt(reply, "messages", list) && list.is_array()) {
            // Cleared only once the new list is known to be an array; a failed refresh keeps the
            // old messages.
            manager.messages_.clear();
            for (const auto& item : list)
                if (Message* message = Message::fromJson(item); message && message->isKnownType())
                    manager.messages_.emplace_back(message);
            // Not reached on failure, so needRefresh() keeps its earlier answer.
            manager.lastRefresh_ = eng::Clock::now();
        }
        manager.notify([](MessageListener* l) { l->onMessageChanged(); });
    });
}

} // namespace game
