#include "engine/render/ImageWriter.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/WorkerThread.h"

namespace eng {

ImageWriter::ImageWriter()
    : worker_(new WorkerThread("image-writer", WorkerThread::StopMode::kFinishQueued)) {}

ImageWriter& ImageWriter::getInstance() {
    static auto* writer = new ImageWriter();
    return *writer;
}

void ImageWriter::write(Image image, std::string path, Image::Format format, Callback callback) {
    worker_->post([image = std::move(image), path = std::move(path), format, callback = std::move(callback)]() mutable {
        bool ok = image.save(path, format);
        // Moved, never copied, on this thread: what the callback holds (a scene it keeps alive) is
        // reference-counted on the main thread only.
        MainThreadQueue::shared().post([callback = std::move(callback), ok, path] {
            if (callback)
                callback(ok, path);
        });
    });
}

void ImageWriter::waitUntilIdle() {
    worker_->waitUntilIdle();
}

} // namespace eng
