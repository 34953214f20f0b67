#include "server/HttpServer.h"

#include "server/AccessLog.h"
#include "server/Api.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace server {
namespace {

const char* shortCode(int status) {
    switch (status) {
    case 400:
        return "bad_request";
    case 404:
        return "not_found";
    case 405:
        return "method_not_allowed";
    case 413:
        return "body_too_large";
    case 414:
        return "uri_too_long";
    default:
        return status >= 500 ? "server_error" : "http_error";
    }
}

} // namespace

struct HttpServer::Impl {
    Api& api;
    AccessLog* log;
    httplib::Server http;

    Impl(Api& api, AccessLog* log) : api(api), log(log) {}

    void serve(const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.target = req.target;
        request.body = req.body;
        request.remoteAddress = req.remote_addr;
        for (const auto& [name, value] : req.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            request.headers.emplace(lower, value);
        }
        ApiResponse response = api.handle(request);
        res.status = response.status;
        res.set_content(response.body, response.contentType.c_str());
    }
};

HttpServer::HttpServer(Api& api, AccessLog* log, int threads) : impl_(std::make_unique<Impl>(api, log)) {
    auto& http = impl_->http;
    http.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(std::max(threads, 1)));
    };
    http.set_payload_max_length(kMaxBodyBytes);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->serve(req, res); };
    http.Get(".*", handler);
    http.Post(".*", handler);
    http.Delete(".*", handler);
    http.Put(".*", handler);
    // A request with neither Content-Length nor Transfer-Encoding has no body (RFC 9112, 6.3); the library
    // would read one until the peer closes. Such requests (a like, a report) are answered at once.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        bool takesBody = req.method == "POST" || req.method == "PUT" || req.method == "DELETE";
        if (!takesBody || req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        impl_->serve(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            nlohmann::json body = {{"error", shortCode(res.status)}, {"message", "the request was refused"}};
            res.set_content(body.dump(), "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!impl_->log)
            return;
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        impl_->log->write(now, req.method, req.target.empty() ? req.path : req.target, res.status,
                          res.body.size(), req.remote_addr);
    });
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, int port) {
    if (port == 0)
        return impl_->http.bind_to_any_port(host.c_str());
    return impl_->http.bind_to_port(host.c_str(), port) ? port : -1;
}

bool HttpServer::run() {
    return impl_->http.listen_after_bind();
}

void HttpServer::stop() {
    impl_->http.stop();
}

} // namespace server
