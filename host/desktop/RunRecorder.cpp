/*
 * Writes a run to a text file, line by line, while the game plays it. begin() comes first: it
 * opens the file, puts the clock under manual control and hooks the HTTP client; until then
 * write() drops its lines, though input still reaches the game. Around a tick, beginFrame() moves
 * the clock and endFrame() notes the completions that ran, then raises the frame number that
 * write() stamps on entries. Input goes to the file before it goes to GameInput, so whatever it
 * sets off is recorded after it.
 */
#include "host/desktop/RunRecorder.h"

#include "host/desktop/GameInput.h"

#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"

#include <filesystem>

namespace desktop {
namespace {

// RunReplayer.cpp holds its own copies of these two values. They must stay equal, or a replay's
// clock would part from the recorded one.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int64_t kStartMonotonicNanos = 1'000'000'000;

// What of a data directory a replay does not need: the screenshots and the analytics of earlier runs.
bool isKeptOutOfSnapshots(const std::filesystem::path& name) {
    // The test sees top-level names; a file of the same name deeper down is still copied.
    return name == "screenshots" || name == "analytics.log";
}

// Copies the data directory's contents into `snapshot` (replacing it); false when it has nothing to copy.
bool snapshotDataDirectory(const std::filesystem::path& dataDir, const std::filesystem::path& snapshot,
                           std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(dataDir, ec))
        if (!isKeptOutOfSnapshots(entry.path().filename()))
            entries.push_back(entry.path());
    // Returns with `error` untouched, which is how begin() tells "nothing to copy" from a failed
    // copy. A missing directory ends here too, as the listing is then empty.
    if (entries.empty())
        return false;
    // Cleared first so that files from an earlier recording at the same path do not mix with this
    // run's.
    fs::remove_all(snapshot, ec);
    fs::create_directories(snapshot, ec);
    for (const auto& from : entries) {
        fs::copy(from, snapshot / from.filename(), fs::copy_options::recursive, ec);
        if (ec) {
            error = "cannot copy " + from.string() + " to " + snapshot.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace

RunRecorder::~RunRecorder() {
    finish();
}

bool RunRecorder::begin(const std::string& path, RecordingFile::Start start, const std::string& dataDir,
                        std::string& error) {
    namespace fs = std::filesystem;
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "cannot write " + path;
        return false;
    }
    // A recording "run.txt" gets its copy in "run.txt.data".
    const fs::path snapshot = fs::path(path).string() + ".data";
    start.dataDir.clear();
    // `error` has to come in empty, since its text alone decides whether a false result stops the
    // recording. The start line gets the folder's name without its path.
    if (snapshotDataDirectory(dataDir, snapshot, error))
        start.dataDir = snapshot.filename().string();
    else if (!error.empty())
        return false;
    // Read before the clock turns manual, and the same value goes into the file and into the
    // clock, so both runs start from one time.
    start.wallTime = eng::Clock::now();
    out_ << RecordingFile::startLine(start) << '\n' << std::flush;
    eng::Clock::setManual(start.wallTime, kStartMonotonicNanos);
    // Completions run before this point must not be counted in frame 0.
    ranBefore_ = eng::MainThreadQueue::shared().ranCount();
    active_ = true;

    // Requests are numbered from 0 as they are made, and the replayer counts the same way to find
    // the reply. The number is fixed here, while the frame is stamped when the reply arrives.
    eng::HttpClient::getInstance().setTap([this](eng::HttpRequest& request) {
        const int number = nextRequest_++;
        auto callback = std::move(request.callback);
        request.callback = [this, number, method = std::string(eng::methodName(request.method)),
                            callback](const eng::HttpResponse& response) {
            RecordingFile::Entry entry;
            entry.kind = RecordingFile::Kind::kReply;
            entry.request = number;
            entry.method = method;
            entry.url = response.url;
            entry.status = response.status;
            entry.error = response.error;
            entry.headers = response.headers;
            entry.body = response.body;
            // Written before the game's callback, so lines the callback causes follow the reply,
            // and a crash inside it still leaves the reply on file.
            write(entry);
            if (callback)
                callback(response);
        };
        return true;
    });
    return true;
}

void RunRecorder::beginFrame() {
    eng::Clock::advance(kFrameSeconds);
}

void RunRecorder::endFrame() {
    // The counter only tells a total, so the frame's share is the difference: 12 before and 15 now
    // gives a count of 3. A frame that ran none writes no line.
    const uint64_t ran = eng::MainThreadQueue::shared().ranCount();
    if (ran != ranBefore_) {
        RecordingFile::Entry entry;
        entry.kind = RecordingFile::Kind::kAsync;
        entry.count = int(ran - ranBefore_);
        write(entry);
        ranBefore_ = ran;
    }
    ++frame_;
}

void RunRecorder::touch(const std::string& phase, eng::Vec2 point) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kTouch;
    entry.phase = phase;
    entry.x = point.x;
    entry.y = point.y;
    // The scene is read before the touch is handed over, because the touch may itself change
    // scenes. The replayer compares it at the same point.
    if (phase == "began")
        entry.scene = GameInput::runningSceneName();
    write(entry);
    GameInput::touch(phase, point);
}

void RunRecorder::back() {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kBack;
    write(entry);
    GameInput::back();
}

void RunRecorder::key(const std::string& key) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kKey;
    entry.text = key;
    write(entry);
    GameInput::key(key);
}

void RunRecorder::fileDropped(const std::string& path) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kDrop;
    entry.text = path;
    write(entry);
    GameInput::fileDropped(path);
}

void RunRecorder::text(const std::string& utf8) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kText;
    entry.text = utf8;
    write(entry);
    GameInput::text(utf8);
}

void RunRecorder::editing(const std::string& utf8) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kEditing;
    entry.text = utf8;
    write(entry);
    GameInput::editing(utf8);
}

void RunRecorder::textKey(const std::string& key) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kTextKey;
    entry.text = key;
    write(entry);
    GameInput::textKey(key);
}

// Works on a copy without "time"; the replayer drops the same key before it compares.
void RunRecorder::analytics(const nlohmann::json& line) {
    RecordingFile::Entry entry;
    entry.kind = RecordingFile::Kind::kAnalytics;
    entry.line = line;
    entry.line.erase("time");
    write(entry);
}

void RunRecorder::write(const RecordingFile::Entry& stamped) {
    if (!active_)
        return;
    RecordingFile::Entry entry = stamped;
    entry.frame = frame_;
    out_ << RecordingFile::entryLine(entry) << '\n' << std::flush;
}

// Clearing active_ makes a second call return at once, and later writes are dropped. The end line
// carries the count of finished frames: after frames 0, 1 and 2 it says 3.
void RunRecorder::finish() {
    if (!active_)
        return;
    eng::HttpClient::getInstance().setTap({});
    out_ << RecordingFile::endLine(frame_) << '\n' << std::flush;
    active_ = false;
    out_.close();
}

} // namespace desktop
