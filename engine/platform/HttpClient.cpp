/*
 * Sends HTTP requests one after another on a worker thread and posts each reply to its callback on
 * the main thread. The tap and the copying of the settings run on the caller's thread, before the
 * request is queued. One mutex guards the tap and the settings.
 */
#include "engine/platform/HttpClient.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpTransferInternal.h"

namespace eng {

HttpClient& HttpClient::getInstance() {
    static auto* client = new HttpClient();
    return *client;
}

HttpClient::HttpClient()
    : transfer_(std::make_unique<HttpTransfer>()), worker_("http", WorkerThread::StopMode::kDropQueued) {}

HttpClient::~HttpClient() {
    worker_.stop();
}

void HttpClient::setTap(Tap tap) {
    std::lock_guard lock(mutex_);
    tap_ = std::move(tap);
}

void HttpClient::send(HttpRequest request) {
    Tap tap;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the tap runs unlocked and may itself call `setTap` or `getSettings`
        // without a deadlock.
        tap = tap_;
    }
    // A tap that returns false takes the request over: nothing is queued.
    if (tap && !tap(request))
        return;
    HttpSettings settings = getSettings();
    worker_.post([this, request = std::move(request), settings]() mutable {
        HttpResponse response = transfer_->perform(request, settings, worker_.stoppingFlag());
        if (worker_.stopping() || !request.callback)
            return; // shutting down: nobody reads the reply
        MainThreadQueue::shared().post(
            [callback = std::move(request.callback), response = std::move(response)] { callback(response); });
    });
}

void HttpClient::setSettings(const HttpSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

HttpSettings HttpClient::getSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    // Both values change under one lock, so a request never copies a new one with an old one.
    std::lock_guard lock(mutex_);
    settings_.connectTimeout = connectSeconds;
    settings_.totalTimeout = totalSeconds;
}

} // namespace eng
