#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Downloader;
struct DownloadResult;
} // namespace eng

namespace game {

// Remote images (avatars, pictures of messages) downloaded once into the image file cache ("imgCache",
// each file named by the lower-case MD5 of its URL) and handed by local path to everyone who asked. A URL
// being downloaded is downloaded once however many ask meanwhile; a failure is tried again only on the next
// request. Single instance, main thread.
class UrlImageLoader {
public:
    using Callback = std::function<void(bool ok, const std::string& path)>;

    static UrlImageLoader& getInstance();

    // (false, "") at once for an empty URL; (true, path) at once for a cached one; otherwise after the
    // download, in the order the callers asked.
    void loadUrl(const std::string& url, Callback callback);
    // The cache file of a URL (whether or not it exists).
    static std::string cachePath(const std::string& url);
    size_t getRunningCount() const { return running_.size(); }

private:
    struct RunningTask {
        std::string url;
        std::vector<Callback> callbacks;
    };

    UrlImageLoader();
    void onFileTaskSuccess(const eng::DownloadResult& result);
    void onFileTaskFailure(const eng::DownloadResult& result);
    // Removes the task of `url` and returns its callbacks.
    std::vector<Callback> takeTask(const std::string& url);

    std::unique_ptr<eng::Downloader> downloader_;
    std::vector<RunningTask> running_;
};

} // namespace game
