#pragma once

#include <map>
#include <stdexcept>
#include <string>

namespace server {

// One HTTP request as the API sees it, independent of the HTTP library (tests build these directly).
struct ApiRequest {
    std::string method;                         // "GET", "POST", "DELETE"
    std::string target;                         // raw request target: "/api/levels/7?x=1", still encoded
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string remoteAddress;

    std::string header(const std::string& lowerName) const {
        auto found = headers.find(lowerName);
        return found == headers.end() ? std::string() : found->second;
    }
};

struct ApiResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// A failed request: the status, a short machine-readable code and a sentence for people. Handlers throw
// it; `Api::handle` turns it into {"error": code, "message": text}.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), status_(status), code_(std::move(code)) {}
    int status() const { return status_; }
    const std::string& code() const { return code_; }

private:
    int status_;
    std::string code_;
};

} // namespace server
