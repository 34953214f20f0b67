#pragma once

#include "server/Router.h"

namespace server {

// The daily puzzles: levels/daily/archives, levels/daily/<year>-<month>, levels/daily.
class DailyHandlers {
public:
    static void addRoutes(Router& router);
};

} // namespace server
