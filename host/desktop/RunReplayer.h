#pragma once

#include "host/desktop/RecordingFile.h"

#include "engine/platform/HttpRequest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

// Plays a recording back (--replay FILE): the engine's clock runs by hand from the recorded start, 1/60 s
// before every frame; the recorded input reaches the game before the frame it was stamped with; the game
// server's replies are served from the recording, each at the frame its callback ran (nothing goes to
// the network); and the main-thread queue runs, each frame, as many completions as the recorded frame
// ran, waiting for the workers to go idle first where the recording saw any, so the same recording
// gives the same frames. A recording without "async" lines (written by hand) instead waits for the
// workers before every frame and runs every completion there.
//
// It watches for the run going another way than the recording did: a touch beginning on another scene,
// a request for another URL, an analytics line that differs or comes at another frame (unless the
// recording says it holds none). The first such
// difference is kept (and logged); the replay still runs to its end.
class RunReplayer {
public:
    explicit RunReplayer(RecordingFile recording);
    ~RunReplayer();
    RunReplayer(const RunReplayer&) = delete;
    RunReplayer& operator=(const RunReplayer&) = delete;

    // Manual clock at the recorded start, the drain budget and the HTTP tap installed.
    void begin();
    // Around every frame's tick.
    void beginFrame();
    void endFrame();
    int frame() const { return frame_; }
    int frameCount() const { return recording_.frameCount(); }
    bool done() const { return frame_ >= frameCount(); }

    // An analytics line as the host writes it, compared with the recording's next one.
    void analytics(const nlohmann::json& line);

    // Removes the budget and the tap; compares what the recording had left. Safe to call twice.
    void finish();

    bool diverged() const { return !divergence_.empty(); }
    // "frame 130: ..." for the first difference; empty while the run follows the recording.
    const std::string& divergence() const { return divergence_; }
    // The analytics lines of this run so far, without their times.
    const std::vector<nlohmann::json>& analyticsLines() const { return analytics_; }
    const RecordingFile& recording() const { return recording_; }

private:
    struct PendingReply {
        int frame = 0;
        std::function<void(const eng::HttpResponse&)> callback;
        eng::HttpResponse response;
    };

    void diverge(int frame, const std::string& what);
    bool takeRequest(eng::HttpRequest& request);

    RecordingFile recording_;
    bool active_ = false;
    // False for a recording without "async" lines (written by hand): every frame then waits for the
    // workers and runs every completion.
    bool countsCompletions_ = false;
    int frame_ = 0;
    size_t nextEntry_ = 0;
    size_t nextAnalytics_ = 0;
    std::vector<size_t> analyticsEntries_;
    int nextRequest_ = 0;
    std::vector<PendingReply> replies_;
    size_t budget_ = 0;
    uint64_t ranBefore_ = 0;
    std::vector<nlohmann::json> analytics_;
    std::string divergence_;
};

} // namespace desktop
