#pragma once

#include "engine/platform/HttpSettings.h"
#include "engine/platform/WorkerThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace eng {

class HttpTransfer;

// What became of one download, handed to its callback on the main thread.
struct DownloadResult {
    std::string url;
    std::string path; // the file it was written to (full path)
    bool ok = false;
    int status = 0;    // the reply's HTTP status, 0 when none arrived
    std::string error; // why it failed; empty on success
};

// Fetches URLs into files on its own worker thread, one at a time in the order given, under the HTTP
// client's transport rules and settings (timeouts, TLS, loopback-only plain http, size limit, no
// redirects).
//
// A file is written only when the whole reply arrived with status 200: the body goes to a temporary file
// next to the target, which is renamed over it (FileUtils' atomic replace). A 404, a cut connection or
// a time-out leaves neither a file nor a partial file, and an older file at the path stays as it was.
// Missing parent directories are created. A relative path lies in the writable directory.
class Downloader {
public:
    using Callback = std::function<void(const DownloadResult&)>;

    explicit Downloader(HttpSettings settings = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Queues a download; `done` (may be empty) runs on the main thread afterwards.
    void download(const std::string& url, const std::string& path, Callback done);

    void setSettings(const HttpSettings& settings);
    HttpSettings getSettings() const;

    void waitUntilIdle() { worker_.waitUntilIdle(); }
    void stop() { worker_.stop(); }

private:
    DownloadResult fetch(const std::string& url, const std::string& path, const HttpSettings& settings);

    mutable std::mutex mutex_;
    HttpSettings settings_;
    std::unique_ptr<HttpTransfer> transfer_;
    WorkerThread worker_;
};

} // namespace eng
