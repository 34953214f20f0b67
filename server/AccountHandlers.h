#pragma once

#include "server/Router.h"

namespace server {

// user/registerNew, user/update, user/bindFacebook, user/bindQQ, user/code/<code>, device/register.
class AccountHandlers {
public:
    static void addRoutes(Router& router);
};

} // namespace server
