#pragma once

#include "server/Router.h"

namespace server {

// The administrator's paths: the official gallery, the review queue, the daily pool, the accounts
// levels may be assigned to.
class AdminHandlers {
public:
    static void addRoutes(Router& router);
};

} // namespace server
