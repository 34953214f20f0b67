/*
 * Answers requests for remote images from the file cache, or downloads them into it. Requests for
 * a URL already on its way join that URL's entry in running_, and the answer removes the entry
 * before calling its callbacks. The MD5 of the URL is the cache key throughout, so loadUrl and
 * cachePath name the same file.
 */
#include "game/ui/UrlImageLoader.h"

#include "game/base/MD5.h"
#include "game/library/FileCache.h"

#include "engine/platform/Downloader.h"

#include <algorithm>

namespace game {

UrlImageLoader& UrlImageLoader::getInstance() {
    static UrlImageLoader* loader = new UrlImageLoader(); // never destroyed: downloads answer into it
    return *loader;
}

UrlImageLoader::UrlImageLoader() : downloader_(std::make_unique<eng::Downloader>()) {}

std::string UrlImageLoader::cachePath(const std::string& url) {
    return FileCache::getImages()->getFullName(MD5::hex(url));
}

// An empty or cached URL is answered before this returns, so the caller must have its own state
// ready before calling.
void UrlImageLoader::loadUrl(const std::string& url, Callback callback) {
    if (url.empty()) {
        if (callback)
            callback(false, "");
        return;
    }
    const std::string key = MD5::hex(url);
    if (FileCache::getImages()->isExists(key)) {
        if (callback)
            callback(true, FileCache::getImages()->getFullName(key));
        return;
    }
    auto task = std::find_if(running_.begin(), running_.end(), [&](const RunningTask& t) { return t.url == url; });
    if (task != running_.end()) {
        // An empty callback is stored as well; the answer skips it.
        task->callbacks.push_back(std::move(callback));
        return;
    }
    // Recorded before the download starts, so that the answer finds the task whenever it comes.
    running_.push_back({url, {std::move(callback)}});
    downloader_->download(url, FileCache::getImages()->getFullName(key), [this](const eng::DownloadResult& result) {
        if (result.ok)
            onFileTaskSuccess(result);
        else
            onFileTaskFailure(result);
    });
}

std::vector<UrlImageLoader::Callback> UrlImageLoader::takeTask(const std::string& url) {
    auto task = std::find_if(running_.begin(), running_.end(), [&](const RunningTask& t) { return t.url == url; });
    if (task == running_.end())
        return {};
    // The callbacks are moved out first because erasing the task destroys its list. With no task
    // for the URL the result is empty and nobody is called.
    std::vector<Callback> callbacks = std::move(task->callbacks);
    running_.erase(task);
    return callbacks;
}

void UrlImageLoader::onFileTaskSuccess(const eng::DownloadResult& result) {
    // The task goes first: a callback may ask for the same URL again, which the file now answers.
    std::vector<Callback> callbacks = takeTask(result.url);
    // Done once for each successful download, before any callback gets the path.
    FileCache::getImages()->checkQuota();
    const std::string path = cachePath(result.url);
    for (auto& callback : callbacks)
        if (callback)
            callback(true, path);
}

void UrlImageLoader::onFileTaskFailure(const eng::DownloadResult& result) {
    // Taking the task out on failure too lets the next request for this URL start a new download
    // instead of joining a dead one.
    std::vector<Callback> callbacks = takeTask(result.url);
    for (auto& callback : callbacks)
        if (callback)
            callback(false, "");
}

} // namespace game
