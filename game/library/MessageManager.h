#pragma once

#include "game/library/Message.h"
#include "game/base/Obserable.h"

#include "engine/base/RefPtr.h"

#include <cstdint>
#include <vector>

namespace game {

// Hears the message list change (or a refresh fail).
class MessageListener {
public:
    virtual ~MessageListener() = default;
    virtual void onMessageChanged() = 0;
};

// The player's messages, in memory only: likes, comments and new levels of followed players, in the
// server's order. Single instance, main thread.
class MessageManager : public Obserable<MessageListener> {
public:
    static MessageManager& getInstance();
    static void unload();

    // More than 60 seconds since the last successful refresh.
    bool needRefresh() const;
    // GET "messages"; on success the list becomes the reply's known messages. The listeners hear the end
    // either way.
    void refresh();
    const std::vector<eng::RefPtr<Message>>& getMessages() const { return messages_; }

private:
    MessageManager() = default;

    std::vector<eng::RefPtr<Message>> messages_;
    double lastRefresh_ = 0;
};

} // namespace game
