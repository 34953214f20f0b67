#include "server/AccessLog.h"

#include "server/Api.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

namespace server {

bool AccessLog::open(const std::string& path, std::string& error) {
    if (path.empty())
        return true;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        error = "cannot open access log " + path + ": " + std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

AccessLog::~AccessLog() {
    if (ownsFile_)
        std::fclose(file_);
}

void AccessLog::write(int64_t unixSeconds, const std::string& method, const std::string& target, int status,
                      size_t bytes, const std::string& remote) {
    if (!file_)
        return;
    nlohmann::json line = {{"time", unixSeconds}, {"method", method}, {"path", Api::loggedPath(target)},
                           {"status", status},    {"bytes", bytes},   {"remote", remote}};
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

} // namespace server
