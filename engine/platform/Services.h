#pragma once

namespace eng {

// The orderly end of the engine's platform services, for the host's main() after the frame loop:
// flushes the settings store, stops every worker (the task pool first finishes the file jobs queued,
// the network workers drop theirs and abort a running transfer) and closes the audio device.
class Services {
public:
    static void shutdown();
};

} // namespace eng
