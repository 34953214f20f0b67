#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

// One JSON line per request: time, method, path (no query; help tokens hidden), status, reply size and
// the peer's address. Headers, and so the session and administrator tokens, are never written.
class AccessLog {
public:
    // "-" writes to standard output; an empty path writes nothing.
    bool open(const std::string& path, std::string& error);
    ~AccessLog();

    void write(int64_t unixSeconds, const std::string& method, const std::string& target, int status,
               size_t bytes, const std::string& remote);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    int fd_ = -1; // file_'s descriptor: lines are written to it directly
    bool ownsFile_ = false;
};

} // namespace server
