#pragma once

#include "engine/render/Image.h"

#include <functional>
#include <string>

namespace eng {

class WorkerThread;

// Encodes and writes images on a worker thread of its own; each completion runs on the main thread (through
// the main-thread queue) with whether the file was written. Registered as background work, so waiting for
// idle waits for pending writes.
class ImageWriter {
public:
    using Callback = std::function<void(bool ok, const std::string& path)>;

    static ImageWriter& getInstance();
    void write(Image image, std::string path, Image::Format format, Callback callback);
    void waitUntilIdle();

private:
    ImageWriter();
    ~ImageWriter() = delete;
    WorkerThread* worker_; // lives for the whole run; stopped with every worker at exit
};

} // namespace eng
