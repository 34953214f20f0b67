/*
 * Feeds a recorded run back to the game frame by frame and notes the first point where the game
 * acts differently. begin() installs the clock, tap and drain budget; then beginFrame() must run
 * before a tick and endFrame() after it. beginFrame() hands over the input due, posts the replies
 * due and adds to the budget of completions, which endFrame() lowers by what really ran. Requests
 * come in through takeRequest() and wait in replies_, while analytics lines are checked as the
 * host reports them.
 */
#include "host/desktop/RunReplayer.h"

#include "host/desktop/GameInput.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"

#include <algorithm>

namespace desktop {
namespace {

// The same two values as in RunRecorder.cpp; a change to one file needs the other.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int64_t kStartMonotonicNanos = 1'000'000'000;

using Kind = RecordingFile::Kind;

// Invalid UTF-8 is replaced, since dump() would otherwise throw on it. A 200-byte line is cut to
// 157 bytes plus "...", 160 in all.
std::string shortText(const nlohmann::json& line) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.size() > 160 ? text.substr(0, 157) + "..." : text;
}

} // namespace

// analyticsEntries_ keeps positions in recording_.entries, so the entries must not be reordered or
// removed afterwards. A single "async" entry is enough to switch to counted completions.
RunReplayer::RunReplayer(RecordingFile recording) : recording_(std::move(recording)) {
    for (size_t i = 0; i < recording_.entries.size(); ++i) {
        if (recording_.entries[i].kind == Kind::kAnalytics)
            analyticsEntries_.push_back(i);
        if (recording_.entries[i].kind == Kind::kAsync)
            countsCompletions_ = true;
    }
}

RunReplayer::~RunReplayer() {
    finish();
}

void RunReplayer::begin() {
    eng::Clock::setManual(recording_.start.wallTime, kStartMonotonicNanos);
    ranBefore_ = eng::MainThreadQueue::shared().ranCount();
    // The lambda reads budget_ when it is called, so changes made in beginFrame() take effect
    // without installing it again.
    if (countsCompletions_)
        eng::MainThreadQueue::shared().setDrainBudget([this] { return budget_; });
    eng::HttpClient::getInstance().setTap([this](eng::HttpRequest& request) { return takeRequest(request); });
    active_ = true;
}

// Returns false on both paths, which keeps the request off the network. A reply is found by
// request number alone, so replies recorded out of order still reach the right request; method and
// URL are checked afterwards.
bool RunReplayer::takeRequest(eng::HttpRequest& request) {
    const int number = nextRequest_++;
    const std::string method = eng::methodName(request.method);
    auto recorded = std::find_if(recording_.entries.begin(), recording_.entries.end(), [number](const auto& e) {
        return e.kind == Kind::kReply && e.request == number;
    });
    if (recorded == recording_.entries.end())
        return false; // the recorded run never saw this reply: it stays unanswered
    PendingReply reply;
    // A reply cannot come before its request: recorded at frame 40 but asked for at frame 45, it
    // is due at 45. If that frame's replies have already been posted, it goes out in the next one.
    reply.frame = std::max(recorded->frame, frame_);
    reply.callback = std::move(request.callback);
    reply.response.url = request.url;
    reply.response.tag = request.tag;
    if (recorded->method == method && recorded->url == request.url) {
        reply.response.status = recorded->status;
        reply.response.error = recorded->error;
        reply.response.headers = recorded->headers;
        reply.response.body = recorded->body;
    } else {
        // The game still gets an answer, with an error and none of the recorded data, so it is not
        // left waiting.
        diverge(frame_, "request " + std::to_string(number) + " is " + method + " " + request.url +
                            ", the recording's was " + recorded->method + " " + recorded->url);
        reply.response.error = "the recording has no reply for this request";
    }
    replies_.push_back(std::move(reply));
    return false;
}

void RunReplayer::beginFrame() {
    eng::Clock::advance(kFrameSeconds);
    int completions = 0;
    // Relies on the entries being in frame order, as the loop stops at the first later one.
    // Entries stamped with an earlier frame are still played.
    for (; nextEntry_ < recording_.entries.size() && recording_.entries[nextEntry_].frame <= frame_;
         ++nextEntry_) {
        const RecordingFile::Entry& entry = recording_.entries[nextEntry_];
        switch (entry.kind) {
        case Kind::kTouch:
            // Checked before the touch is delivered, since that may change the scene. An entry
            // without a scene is not compared.
            if (entry.phase == "began" && !entry.scene.empty()) {
                const std::string scene = GameInput::runningSceneName();
                if (scene != entry.scene)
                    diverge(frame_, "a touch began on " + scene + ", in the recording on " + entry.scene);
            }
            GameInput::touch(entry.phase, {entry.x, entry.y});
            break;
        case Kind::kBack:
            GameInput::back();
            break;
        case Kind::kKey:
            GameInput::key(entry.text);
            break;
        case Kind::kDrop:
            GameInput::fileDropped(entry.text);
            break;
        case Kind::kText:
            GameInput::text(entry.text);
            break;
        case Kind::kEditing:
            GameInput::editing(entry.text);
            break;
        case Kind::kTextKey:
            GameInput::textKey(entry.text);
            break;
        case Kind::kAsync:
            completions += entry.count;
            break;
        // Replies go out through replies_ and analytics lines are compared in analytics(), so both
        // are passed over here.
        case Kind::kReply:
        case Kind::kAnalytics:
            break;
        }
    }
    // The replies due now join the queue in the order they were asked for.
    for (auto it = replies_.begin(); it != replies_.end();) {
        if (it->frame > frame_) {
            ++it;
            continue;
        }
        // Posted rather than called, so the callback runs when the queue drains and falls under
        // the budget like other completions.
        eng::MainThreadQueue::shared().post(
            [callback = std::move(it->callback), response = std::move(it->response)] {
                if (callback)
                    callback(response);
            });
        it = replies_.erase(it);
    }
    // What the recording ran and this run has not yet joins this frame's budget.
    budget_ += size_t(completions);
    // The wait comes before the tick so that finished work is already queued when the frame drains
    // it. Frames with no recorded completions skip it, unless the recording has no counts at all.
    if (completions > 0 || !countsCompletions_)
        eng::BackgroundWork::waitForAll();
}

void RunReplayer::endFrame() {
    const uint64_t ran = eng::MainThreadQueue::shared().ranCount();
    // Unused budget carries over: 2 left plus 3 recorded makes 5, and after 4 have run 1 remains.
    // The min keeps the unsigned value from wrapping when more ran than was budgeted.
    budget_ -= std::min<size_t>(budget_, size_t(ran - ranBefore_));
    ranBefore_ = ran;
    ++frame_;
}

void RunReplayer::analytics(const nlohmann::json& fullLine) {
    nlohmann::json line = fullLine;
    line.erase("time");
    analytics_.push_back(line);
    if (!active_ || !recording_.start.analytics)
        return;
    if (nextAnalytics_ >= analyticsEntries_.size()) {
        diverge(frame_, "analytics " + shortText(line) + " is not in the recording");
        return;
    }
    // Lines are paired by position, and the index moves on even after a mismatch. Content is
    // compared before the frame, so a line that differs in both is reported for its content.
    const RecordingFile::Entry& recorded = recording_.entries[analyticsEntries_[nextAnalytics_++]];
    if (recorded.line != line)
        diverge(frame_, "analytics " + shortText(line) + ", in the recording " + shortText(recorded.line));
    else if (recorded.frame != frame_)
        diverge(frame_, "analytics " + shortText(line) + " came at frame " + std::to_string(recorded.frame) +
                            " in the recording");
}

void RunReplayer::diverge(int frame, const std::string& what) {
    if (!divergence_.empty())
        return;
    divergence_ = "frame " + std::to_string(frame) + ": " + what;
    eng::logWarning("replay diverged at %s", divergence_.c_str());
}

// The budget and tap lambdas hold `this`, so they must be removed before the object goes; the
// destructor calls this too. With 5 lines recorded and 3 seen, the message names the fourth and
// says 2 are missing.
void RunReplayer::finish() {
    if (!active_)
        return;
    active_ = false;
    eng::MainThreadQueue::shared().setDrainBudget({});
    eng::HttpClient::getInstance().setTap({});
    if (recording_.start.analytics && nextAnalytics_ < analyticsEntries_.size()) {
        const RecordingFile::Entry& missing = recording_.entries[analyticsEntries_[nextAnalytics_]];
        diverge(missing.frame, "the recording reported analytics " + shortText(missing.line) +
                                   " that this run did not (" +
                                   std::to_string(analyticsEntries_.size() - nextAnalytics_) + " missing)");
    }
}

} // namespace desktop
