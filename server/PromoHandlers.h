#pragma once

#include "server/Router.h"

namespace server {

// The promotion server's "login" and "event" under /promo/api/, keyed by the "X-KPQ-GUID" header.
class PromoHandlers {
public:
    static void addRoutes(Router& router);
};

} // namespace server
