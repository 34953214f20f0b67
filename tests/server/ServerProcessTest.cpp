// The tessaly-server executable: free port and port file, two processes sharing one database (as
// behind a load balancer), seeding, and a clean stop on SIGTERM.
#include "tests/server/ServerProcess.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace servertest {
namespace {

using json = nlohmann::json;

class ServerProcessTest : public testing::TestWithParam<Backend> {};

TEST_P(ServerProcessTest, TwoProcessesShareOneDatabase) {
    testsupport::TempDir dir;
    std::string error, location;
    auto db = openFreshDatabase(GetParam(), dir, error, &location);
    SKIP_WITHOUT_BACKEND(error);
    // Only the location is needed from here on; the test lets go of its own handle before the
    // server processes open the database.
    db.reset();

    std::string seed = std::string(TESSALY_SOURCE_DIR) + "/tests/server/fixtures/seed";
    ServerProcess first(dir, "a", location, {"--seed", seed});
    int portA = first.port();
    ASSERT_GT(portA, 0);
    // Started only once the first server has given its port, and with the same seed folder, so a
    // second seeding would show up in the count below.
    ServerProcess second(dir, "b", location, {"--seed", seed});
    int portB = second.port();
    ASSERT_GT(portB, 0);
    ASSERT_NE(portA, portB);

    httplib::Client a("127.0.0.1", portA), b("127.0.0.1", portB);
    auto registered = a.Post("/api/user/registerNew", "{}", "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    std::string token = json::parse(registered->body)["user"]["token"];
    // The session was made by the first server and is presented to the second, which can know it
    // only through the shared database.
    httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", token}};

    auto published =
        b.Post("/api/levels", session, ApiHarness::sampleLevel("Shared").dump(), "application/json");
    ASSERT_TRUE(published);
    ASSERT_EQ(published->status, 200) << published->body;
    // The way back: published through the second server, read from the first. Of the three levels
    // expected, two come from the seed and one is new.
    auto recent = a.Get("/api/levels/recent");
    ASSERT_TRUE(recent);
    json levels = json::parse(recent->body)["levels"];
    ASSERT_EQ(levels.size(), 3u) << "the seed once, not twice, and the new level";
    EXPECT_EQ(levels[0]["name"], "Shared");

    // stop() gives -1 for a process ended by a signal, so 0 means that the server handled SIGTERM
    // and exited by itself.
    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(second.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerProcessTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

// Each set of flags holds one thing to refuse: a port above 65535, an unknown time zone, an
// unknown flag, a token file that does not exist.
TEST(ServerProcess, RefusesBadFlags) {
    testsupport::TempDir dir;
    for (std::vector<std::string> flags : {std::vector<std::string>{"--port", "70000"},
                                           {"--daily-tz", "Nowhere/Land"},
                                           {"--bogus"},
                                           {"--admin-token-file", (dir.path() / "missing").string()}}) {
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<std::string> argv = {TESSALY_SERVER_EXE, "--data-dir", dir.path().string(), "--port",
                                             "0"};
            // The flags go after the usual ones, so the first case passes --port twice, 0 and then
            // 70000.
            argv.insert(argv.end(), flags.begin(), flags.end());
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            // Keeps the complaints expected from the server out of the test's output.
            freopen("/dev/null", "w", stderr);
            execv(args[0], args.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A crash ends the process by a signal and fails here; a refusal has to be an ordinary
        // exit with a status other than 0.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0) << flags[0];
    }
}

} // namespace
} // namespace servertest
