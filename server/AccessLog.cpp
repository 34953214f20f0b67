#include "server/AccessLog.h"

#include "server/Api.h"
#include "server/JsonText.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace server {

bool AccessLog::open(const std::string& path, std::string& error) {
    if (path.empty())
        return true;
    if (path == "-") {
        file_ = stdout;
        std::fflush(stdout);
        fd_ = fileno(stdout);
        return true;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        error = "cannot open access log " + path + ": " + std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    fd_ = fileno(file_);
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
    // The members in the order a JSON object's dump gives them, written as text.
    std::string text = "{\"bytes\":" + std::to_string(bytes) + ",\"method\":";
    appendJsonString(text, method);
    text += ",\"path\":";
    appendJsonString(text, Api::loggedPath(target));
    text += ",\"remote\":";
    appendJsonString(text, remote);
    text += ",\"status\":" + std::to_string(status) + ",\"time\":" + std::to_string(unixSeconds) + "}\n";
    // One write of the whole line straight to the file (opened for appending, nothing buffered), so a
    // line is never split and nothing waits in a buffer when the server is killed.
    std::lock_guard lock(mutex_);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

} // namespace server
