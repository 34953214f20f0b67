// The desktop executable replaying recordings offscreen: the same recording gives the same frames.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

// Runs the game executable with `args` offscreen, standard error joined to the output.
GameRun runGame(const std::string& args) {
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                                TESSALY_DESKTOP_EXE + "' " + args + " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The analytics calls of a data directory's log, in order, with their times.
std::vector<std::string> analyticsLines(const std::filesystem::path& dataDir) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(dataDir / "analytics.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const std::string kFixture = std::string(TESSALY_SOURCE_DIR) + "/tests/host/desktop/fixtures/home-tabs.jsonl";

} // namespace

// Taps through the home tabs, opens and closes the settings drawer (input written by hand, no analytics
// recorded): two replays give the same last frame (its PNG byte for byte), the same hash of every frame
// (--frame-hashes: a line per frame) and the same analytics.
TEST(Replay, TheSameRecordingGivesTheSameFrames) {
    testsupport::TempDir dir;
    std::vector<std::string> pictures, analytics, frameHashes;
    for (int pass = 0; pass < 2; ++pass) {
        const auto dataDir = dir.path() / ("data" + std::to_string(pass));
        const auto shot = dir.path() / ("last" + std::to_string(pass) + ".png");
        const auto hashes = dir.path() / ("frames" + std::to_string(pass) + ".txt");
        GameRun run = runGame("--replay '" + kFixture + "' --data-dir '" + dataDir.string() + "' --screenshot '" +
                              shot.string() + "' --frame-hashes '" + hashes.string() + "'");
        frameHashes.push_back(readFile(hashes));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("replayed 240 frames as recorded"), std::string::npos) << run.output;
        pictures.push_back(readFile(shot));
        std::hash<std::string> hash;
        std::string sequence;
        for (const auto& line : analyticsLines(dataDir))
            sequence += line + "\n";
        analytics.push_back(std::to_string(hash(pictures.back())) + "\n" + sequence);
    }
    ASSERT_GT(pictures[0].size(), 1000u);
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(frameHashes[0], frameHashes[1]);
    std::istringstream lines(frameHashes[0]);
    std::set<std::string> distinct;
    int expected = 1;
    for (std::string line; std::getline(lines, line); ++expected) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex(R"((\d+) ([0-9a-f]{16}))"))) << line;
        EXPECT_EQ(std::stoi(m[1]), expected);
        distinct.insert(m[2]);
    }
    EXPECT_EQ(expected - 1, 240);
    EXPECT_GT(distinct.size(), 3u) << "the tabs change what is drawn";
    EXPECT_EQ(analytics[0], analytics[1]);
    EXPECT_NE(analytics[0].find("\"name\":\"Hot_click\""), std::string::npos) << analytics[0];
    EXPECT_NE(analytics[0].find("\"name\":\"Friends_click\""), std::string::npos) << analytics[0];
}

// The dog's home with taps on the dog: its reactions are drawn at random, and two replays of the same
// recording still draw the same frames.
TEST(Replay, TheDogsReactionsRepeatInEveryReplay) {
    testsupport::TempDir dir;
    const std::string recording = std::string(TESSALY_SOURCE_DIR) + "/bench/recordings/home-pet.jsonl";
    std::vector<std::string> frameHashes;
    for (int pass = 0; pass < 2; ++pass) {
        const auto hashes = dir.path() / ("frames" + std::to_string(pass) + ".txt");
        const auto dataDir = dir.path() / ("data" + std::to_string(pass));
        GameRun run = runGame("--replay '" + recording + "' --data-dir '" + dataDir.string() +
                              "' --frame-hashes '" + hashes.string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        frameHashes.push_back(readFile(hashes));
    }
    ASSERT_FALSE(frameHashes[0].empty());
    EXPECT_EQ(frameHashes[0], frameHashes[1]);
}

// A recording the game no longer follows runs to its end and says where it went another way; a
// malformed one is refused with its line.
TEST(Replay, DivergenceAndMalformedFilesAreReported) {
    testsupport::TempDir dir;
    std::string text = readFile(kFixture);
    // The second touch expects another screen than the home.
    const std::string home = R"("x":525,"y":60,"scene":"game::HomeScene")";
    text.replace(text.find(home), home.size(), R"("x":525,"y":60,"scene":"game::GameScene")");
    const auto changed = dir.path() / "changed.jsonl";
    std::ofstream(changed) << text;
    // The data directory the recording names, beside the copy.
    std::filesystem::copy(kFixture + ".data", dir.path() / "home-tabs.jsonl.data");
    GameRun run = runGame("--headless --replay '" + changed.string() + "' --data-dir '" +
                          (dir.path() / "data").string() + "'");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("diverged from its recording at frame 60: a touch began on game::HomeScene, in "
                              "the recording on game::GameScene"),
              std::string::npos)
        << run.output;

    const auto malformed = dir.path() / "malformed.jsonl";
    std::string firstLines = readFile(kFixture);
    firstLines.resize(firstLines.find('\n', firstLines.find('\n', firstLines.find('\n') + 1) + 1) + 1);
    std::ofstream(malformed) << firstLines << "{\"frame\":40,\"type\":\"touch\"}\n";
    run = runGame("--headless --replay '" + malformed.string() + "'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("malformed.jsonl: line 4: no \"phase\""), std::string::npos) << run.output;
}

// The timed recordings of the real screens still fit the game: each replays headless to its end without
// diverging (a screen whose layout changed needs its recording made again, see docs/performance.md).
TEST(Replay, TheBenchRecordingsStillFitTheGame) {
    const std::filesystem::path folder = std::filesystem::path(TESSALY_SOURCE_DIR) / "bench" / "recordings";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".jsonl")
            continue;
        ++count;
        testsupport::TempDir dir;
        GameRun run = runGame("--headless --replay '" + entry.path().string() + "' --data-dir '" +
                              (dir.path() / "data").string() + "'");
        EXPECT_EQ(run.status, 0) << entry.path().filename() << ": " << run.output;
        EXPECT_NE(run.output.find("frames as recorded"), std::string::npos) << entry.path().filename() << ": "
                                                                           << run.output;
    }
    EXPECT_GE(count, 2) << "no recordings found in " << folder;
}
