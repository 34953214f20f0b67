/*
 * Makes three static calls in a fixed order; audio ends only after the workers are stopped.
 */
#include "engine/platform/Services.h"

#include "engine/platform/AudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/WorkerThread.h"

namespace eng {

void Services::shutdown() {
    UserDefault::flushAll();
    WorkerThread::stopAll();
    AudioEngine::end();
}

} // namespace eng
