#include "host/desktop/RecordingFile.h"
#include "host/desktop/RunRecorder.h"
#include "host/desktop/RunReplayer.h"

#include "engine/platform/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/testing/HeadlessApp.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace desktop;

namespace {

struct Outcome {
    int frame = -1;
    int status = 0;
    std::string body;
};

// Runs frames of 1/60 s around `begin` and `end` until `done` or `maxFrames`; at frame 2 sends GET `url`
// and at frame 3 GET `secondUrl`, whose outcomes land in `first` and `second`.
template <typename Session>
void runFrames(eng::HeadlessApp& app, Session& session, const std::string& url, const std::string& secondUrl,
               Outcome& first, Outcome& second, int maxFrames) {
    auto send = [&session](const std::string& target, Outcome& outcome) {
        eng::HttpRequest request;
        request.url = target;
        request.callback = [&session, &outcome](const eng::HttpResponse& response) {
            outcome.frame = session.frame();
            outcome.status = response.status;
            outcome.body = response.body;
        };
        eng::HttpClient::getInstance().send(std::move(request));
    };
    for (int frame = 0; frame < maxFrames; ++frame) {
        session.beginFrame();
        if (frame == 2)
            send(url, first);
        if (frame == 3)
            send(secondUrl, second);
        app.director().tick(1.f / 60.f);
        session.endFrame();
        if (first.frame >= 0 && second.frame >= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

// A reply the recorded run received is served on replay, at the frame its callback ran, with nothing
// sent; a request that is not the recorded one is answered with an error and reported as a divergence.
TEST(RunRecording, RepliesComeFromTheRecordingAtTheirFrame) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "run.jsonl").string();
    Outcome recordedFirst, recordedSecond;
    std::string firstUrl, secondUrl;
    {
        testsupport::LoopbackServer server;
        server.on("GET", "/hello", [](const testsupport::RecordedRequest&) {
            auto reply = testsupport::LoopbackReply::text(200, "hello there");
            reply.delaySeconds = 0.05;
            return reply;
        });
        server.on("GET", "/bytes", [](const testsupport::RecordedRequest&) {
            return testsupport::LoopbackReply::text(201, std::string("\xff\x00\x01", 3));
        });
        firstUrl = server.url("/hello");
        secondUrl = server.url("/bytes");
        eng::HeadlessApp app;
        RunRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.begin(path, {}, app.writablePath(), error)) << error;
        runFrames(app, recorder, firstUrl, secondUrl, recordedFirst, recordedSecond, 3000);
        for (int i = 0; i < 5; ++i) { // a few quiet frames after the replies
            recorder.beginFrame();
            app.director().tick(1.f / 60.f);
            recorder.endFrame();
        }
        recorder.finish();
        eng::HttpClient::getInstance().waitUntilIdle();
        EXPECT_EQ(server.requests().size(), 2u);
    }
    ASSERT_EQ(recordedFirst.status, 200);
    ASSERT_EQ(recordedFirst.body, "hello there");
    ASSERT_EQ(recordedSecond.body, std::string("\xff\x00\x01", 3));
    ASSERT_GT(recordedFirst.frame, 2);

    std::string error;
    auto recording = RecordingFile::load(path, error);
    ASSERT_TRUE(recording) << error;
    ASSERT_TRUE(recording->frames);

    // The same requests: the same replies at the same frames, the server long gone.
    for (int pass = 0; pass < 2; ++pass) {
        eng::HeadlessApp app;
        RunReplayer replayer(*recording);
        replayer.begin();
        Outcome first, second;
        runFrames(app, replayer, firstUrl, secondUrl, first, second, replayer.frameCount());
        replayer.finish();
        EXPECT_EQ(first.frame, recordedFirst.frame) << pass;
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(first.body, "hello there");
        EXPECT_EQ(second.frame, recordedSecond.frame) << pass;
        EXPECT_EQ(second.status, 201);
        EXPECT_EQ(second.body, recordedSecond.body);
        EXPECT_FALSE(replayer.diverged()) << replayer.divergence();
    }

    // Another URL in the second request's place: an error reply at its frame, and a divergence named.
    eng::HeadlessApp app;
    RunReplayer replayer(*recording);
    replayer.begin();
    Outcome first, second;
    runFrames(app, replayer, firstUrl, firstUrl + "?changed", first, second, replayer.frameCount());
    replayer.finish();
    EXPECT_EQ(first.body, "hello there");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.frame, recordedSecond.frame);
    ASSERT_TRUE(replayer.diverged());
    EXPECT_NE(replayer.divergence().find("frame 3: request 1 is GET " + firstUrl + "?changed"), std::string::npos)
        << replayer.divergence();
}
