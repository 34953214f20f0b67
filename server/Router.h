#pragma once

#include "server/ApiTypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace server {

class RequestContext;

// Who may call a path.
enum class Access {
    kPublic,  // anyone; a session token, when sent, must be known
    kSession, // a known session token
    kAdmin,   // the administrator token (never a session token)
};

// Matches decoded path segments against patterns such as "levels/{id}/comments": "{name}" takes any
// one segment, "{#name}" only a decimal number.
class Router {
public:
    using Handler = std::function<ApiResponse(RequestContext&)>;

    struct Match {
        const Handler* handler = nullptr;
        Access access = Access::kPublic;
        std::map<std::string, std::string> params;
        bool pathKnown = false; // some route has this path, perhaps for another method
    };

    void add(const std::string& method, const std::string& pattern, Access access, Handler handler);
    Match match(const std::string& method, const std::vector<std::string>& segments) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> pattern;
        Access access;
        Handler handler;
    };
    std::vector<Route> routes_;
};

} // namespace server
