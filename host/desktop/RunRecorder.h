#pragma once

#include "host/desktop/RecordingFile.h"

#include "engine/base/Geometry.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace desktop {

// Records a run (--record FILE) as it plays: the start line, then the input as it is handed to the game,
// the replies of the game server as their callbacks run, the main-thread completions each frame ran, and
// the analytics lines, each stamped with its frame; the end line when the run ends in order. Every line
// is flushed as it is written, so a run that crashes leaves a recording up to the crash.
//
// While it records, the engine's clock is manual: it starts at the wall time of the start and moves
// 1/60 s before every frame, as a replay moves it. A data directory that is not empty at the start is
// copied beside the recording (FILE.data) and named in the start line, so the replay starts from it.
class RunRecorder {
public:
    RunRecorder() = default;
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Opens `path`, copies a non-empty `dataDir` beside it, writes the start line, switches the clock to
    // manual time and installs the taps on the HTTP client. False with `error` set when the file or the
    // copy cannot be written. `start.dataDir` and `start.wallTime` are filled here.
    bool begin(const std::string& path, RecordingFile::Start start, const std::string& dataDir,
               std::string& error);

    // Around every frame's tick: the clock moves on before it; after it, the completions it ran.
    void beginFrame();
    void endFrame();
    int frame() const { return frame_; }

    // Input: recorded, then handed to the game.
    void touch(const std::string& phase, eng::Vec2 point);
    void back();
    void key(const std::string& key);
    void fileDropped(const std::string& path);
    void text(const std::string& utf8);
    void editing(const std::string& utf8);
    void textKey(const std::string& key);
    // An analytics line as the host writes it.
    void analytics(const nlohmann::json& line);

    // Writes the end line and removes the taps. Safe to call twice.
    void finish();

private:
    void write(const RecordingFile::Entry& entry);

    std::ofstream out_;
    bool active_ = false;
    int frame_ = 0;
    int nextRequest_ = 0;
    uint64_t ranBefore_ = 0;
};

} // namespace desktop
