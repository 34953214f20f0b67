// scripts/play (make play): a local server for the game on a free port, the game signing in to it, and
// the server gone once the game exits.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that is missing or can't be opened reads as an empty string, so this can be used in
// failure messages without a check.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tries one TCP connection to the loopback address and closes it again; the answer is whether
// something listens on the port at that moment.
bool acceptsConnections(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

TEST(PlayScript, RunsTheGameAgainstALocalServerAndStopsItAfterwards) {
    testsupport::TempDir data;
    const std::string log = (data.path() / "play.log").string();
    const std::string command = "cd '" TESSALY_SOURCE_DIR
                                "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                "scripts/play '" TESSALY_BUILD_DIR "' --frames 240 --data-dir '" +
                                data.path().string() + "' >'" + log + "' 2>&1";
    // system() returns a wait status, not the exit code: WIFEXITED must hold before WEXITSTATUS
    // means anything. The script's output goes to a log in the data directory, so a failure can
    // show it.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << readText(log);

    const auto serverDir = data.path() / "server";
    EXPECT_TRUE(std::filesystem::exists(serverDir / "server.db")) << "the server's data lives in the game's";
    // The splash registered the player with this server and asked it for the house advertisement.
    bool registered = false;
    bool promoLogin = false;
    std::istringstream lines(readText(serverDir / "access.log"));
    for (std::string line; std::getline(lines, line);) {
        // Parsing without exceptions turns a malformed line into a discarded value, which is not
        // an object and is skipped. An entry with no status counts as 0 and is skipped too.
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_object() || entry.value("status", 0) != 200)
            continue;
        // Or-ing keeps an earlier match when later lines name other paths.
        registered |= entry.value("path", "") == "/api/user/registerNew";
        promoLogin |= entry.value("path", "") == "/promo/api/login";
    }
    EXPECT_TRUE(registered) << readText(serverDir / "access.log") << readText(log);
    EXPECT_TRUE(promoLogin) << readText(serverDir / "access.log") << readText(log);
    EXPECT_GT(std::filesystem::file_size(data.path() / "us"), 0u) << "the account file";

    // The port file outlives the server. There is no retry below, so the script must not return
    // before its server has stopped listening.
    int port = std::stoi(readText(serverDir / "port"));
    ASSERT_GT(port, 0);
    EXPECT_FALSE(acceptsConnections(port)) << "the server stopped with the game";
}

} // namespace
