/*
 * Turns each download into a job on one worker thread: the transfer brings in the body, the body
 * replaces the target file, and the result is posted to the main thread. The settings and the full
 * path are fixed when the download is queued, so later changes to either affect only later
 * downloads. The mutex guards the settings alone.
 */
#include "engine/platform/Downloader.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpTransferInternal.h"

#include <filesystem>

namespace eng {

Downloader::Downloader(HttpSettings settings)
    : settings_(settings), transfer_(std::make_unique<HttpTransfer>()),
      worker_("downloader", WorkerThread::StopMode::kDropQueued) {}

// Jobs use this object through `this`, so the worker is stopped while the transfer and the
// settings still exist.
Downloader::~Downloader() {
    worker_.stop();
}

void Downloader::download(const std::string& url, const std::string& path, Callback done) {
    HttpSettings settings = getSettings();
    std::string fullPath = FileUtils::getInstance().writablePathFor(path);
    worker_.post([this, url, fullPath, settings, done = std::move(done)]() mutable {
        DownloadResult result = fetch(url, fullPath, settings);
        // After a stop the file may already have been written, yet its callback is not posted.
        if (worker_.stopping() || !done)
            return;
        MainThreadQueue::shared().post(
            [done = std::move(done), result = std::move(result)] { done(result); });
    });
}

DownloadResult Downloader::fetch(const std::string& url, const std::string& path,
                                 const HttpSettings& settings) {
    DownloadResult result;
    result.url = url;
    result.path = path;
    HttpRequest request;
    request.url = url;
    HttpResponse response = transfer_->perform(request, settings, worker_.stoppingFlag());
    result.status = response.status;
    if (!response.received()) {
        result.error = response.error;
    } else if (response.status != 200) {
        // Success codes other than 200 fail as well: a 206 carries only part of the file and must
        // not replace a whole one.
        result.error = "HTTP status " + std::to_string(response.status);
    } else {
        auto& files = FileUtils::getInstance();
        std::string directory = std::filesystem::path(path).parent_path().string();
        if (!directory.empty() && !files.createDirectory(directory))
            result.error = "cannot create " + directory;
        else if (!files.replaceFile(path, response.body.data(), response.body.size()))
            result.error = "cannot write " + path;
        else
            result.ok = true;
    }
    if (!result.ok)
        logDebug("download from %s failed: %s", HttpTransfer::describe(url).c_str(), result.error.c_str());
    return result;
}

void Downloader::setSettings(const HttpSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

HttpSettings Downloader::getSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

} // namespace eng
