/*
 * Keeps a mutex-guarded map of wait functions by id and idles a caller by running a copy of them
 * one after another, in ascending id order.
 */
#include "engine/base/BackgroundWork.h"

#include <map>
#include <mutex>

namespace eng {
namespace {

std::mutex workersMutex;
std::map<int, BackgroundWork::WaitFunction>& workers() {
    static auto* registered = new std::map<int, BackgroundWork::WaitFunction>();
    return *registered;
}
int nextId = 1;

} // namespace

int BackgroundWork::registerWorker(WaitFunction waitUntilIdle) {
    std::lock_guard lock(workersMutex);
    int id = nextId++;
    workers().emplace(id, std::move(waitUntilIdle));
    return id;
}

void BackgroundWork::unregisterWorker(int id) {
    std::lock_guard lock(workersMutex);
    workers().erase(id);
}

void BackgroundWork::waitForAll() {
    std::map<int, WaitFunction> snapshot;
    {
        std::lock_guard lock(workersMutex);
        // The waits run on this copy with the mutex free, so a worker can register or unregister
        // while another is still being waited for.
        snapshot = workers();
    }
    for (auto& [id, wait] : snapshot)
        wait();
}

} // namespace eng
