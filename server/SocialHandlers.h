#pragma once

#include "server/Router.h"

namespace server {

// Following, fans, recommended creators and the player's messages.
class SocialHandlers {
public:
    static constexpr int kRecommendations = 20;
    static constexpr int kMessagesListed = 100;

    static void addRoutes(Router& router);
};

} // namespace server
