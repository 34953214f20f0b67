#include "engine/render/ImageWriter.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/MainThreadQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace eng {

struct ImageWriter::Worker {
    struct Job {
        Image image;
        std::string path;
        Image::Format format;
        Callback callback;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    int unfinished = 0;

    Worker() {
        std::thread([this] { run(); }).detach(); // lives for the whole run
        BackgroundWork::registerWorker([this] { waitUntilIdle(); });
    }

    void waitUntilIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return unfinished == 0; });
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            bool ok = job.image.save(job.path, job.format);
            MainThreadQueue::shared().post([callback = std::move(job.callback), ok, path = job.path] {
                if (callback)
                    callback(ok, path);
            });
            std::lock_guard lock(mutex);
            if (--unfinished == 0)
                idle.notify_all();
        }
    }
};

ImageWriter::ImageWriter() : worker_(new Worker()) {}

ImageWriter& ImageWriter::getInstance() {
    static auto* writer = new ImageWriter();
    return *writer;
}

void ImageWriter::write(Image image, std::string path, Image::Format format, Callback callback) {
    std::lock_guard lock(worker_->mutex);
    worker_->jobs.push_back({std::move(image), std::move(path), format, std::move(callback)});
    ++worker_->unfinished;
    worker_->wake.notify_one();
}

void ImageWriter::waitUntilIdle() {
    worker_->waitUntilIdle();
}

} // namespace eng
