// The data directory's link socket: a later launch hands its link to the game listening there.
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/LinkSocket.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using desktop::LinkSocket;
using Handoff = LinkSocket::Handoff;

TEST(LinkSocket, ALaterLaunchHandsItsLinkToTheListeningGame) {
    testsupport::TempDir dir;
    // Nobody has listened in this fresh directory, so the answer is kNoGame; kFailed is kept apart
    // from it, as the two-line link below shows.
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "kpqplay://cobalith/edit"), Handoff::kNoGame);

    std::vector<std::string> links;
    LinkSocket game;
    // The callback holds links by reference, so links is declared before game and outlives it.
    ASSERT_TRUE(game.listen(dir.str(), [&](const std::string& url) { links.push_back(url); }));
    struct stat info;
    ASSERT_EQ(::stat((dir.str() + LinkSocket::kFileName).c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions: 0600 is read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its user may hand links over";

    // Both sends report kDelivered before poll has run, so delivery does not wait for the game's
    // callback.
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "https://tessaly.example/share?code=AB"), Handoff::kDelivered);
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "kpqplay://cobalith/edit"), Handoff::kDelivered);
    game.poll();
    // One poll passes on both waiting links, in the order they were sent.
    EXPECT_EQ(links, (std::vector<std::string>{"https://tessaly.example/share?code=AB", "kpqplay://cobalith/edit"}));

    // A second game on the same directory does not take the socket over.
    LinkSocket second;
    EXPECT_FALSE(second.listen(dir.str(), [](const std::string&) {}));
    // A link on two lines is refused before sending.
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "a\nb"), Handoff::kFailed);

    game.close();
    // After close the directory answers as it did before the game listened, not with a failure.
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "kpqplay://cobalith/edit"), Handoff::kNoGame);
}

TEST(LinkSocket, ASocketLeftByAGameThatEndedIsReplaced) {
    testsupport::TempDir dir;
    const std::string path = dir.str() + LinkSocket::kFileName;
    // A bound socket nobody listens on any more, as a killed game leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the array, which starts zeroed, keeps the path
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file and closing the descriptor does not remove it, so the path
    // stays behind with nobody to accept a connection.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "x://y"), Handoff::kNoGame);

    std::vector<std::string> links;
    LinkSocket game;
    // A plain bind fails on a path that exists, so listen has to clear the dead socket first.
    ASSERT_TRUE(game.listen(dir.str(), [&](const std::string& url) { links.push_back(url); }));
    EXPECT_EQ(LinkSocket::sendToRunningGame(dir.str(), "x://y"), Handoff::kDelivered);
    game.poll();
    EXPECT_EQ(links, std::vector<std::string>{"x://y"});
}

TEST(LinkSocket, AFileThatIsNoSocketIsLeftAlone) {
    testsupport::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // listen meets the file.
    std::ofstream(dir.str() + LinkSocket::kFileName) << "mine";
    LinkSocket game;
    // Only a dead socket may be replaced: an ordinary file at the path makes listen fail and keeps
    // its content.
    EXPECT_FALSE(game.listen(dir.str(), [](const std::string&) {}));
    std::ifstream kept(dir.str() + LinkSocket::kFileName);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "mine");
}

TEST(LinkSocket, TheUrlFlagTakesOneLink) {
    std::string error;
    auto options = desktop::DesktopOptions::parse({"--url", "kpqplay://cobalith/edit"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->url, "kpqplay://cobalith/edit");
    EXPECT_FALSE(desktop::DesktopOptions::parse({"--url"}, error));
    // The flag follows the same rule as sendToRunningGame: a link with a line break is refused.
    EXPECT_FALSE(desktop::DesktopOptions::parse({"--url", "a\nb"}, error));
    EXPECT_NE(error.find("--url"), std::string::npos);
    EXPECT_NE(desktop::DesktopOptions::usage().find("--url URL"), std::string::npos);
}
