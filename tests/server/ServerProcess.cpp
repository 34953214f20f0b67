/*
 * Starts a server with fork and exec, reads its port from the file named on its command line, and
 * reaps it. pid_ is the shared state: positive while a child is left to wait for, -1 once port()
 * or stop() has reaped it, so the destructor signals no pid the system may have reused.
 */
#include "tests/server/ServerProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace servertest {

ServerProcess::ServerProcess(const testsupport::TempDir& dir, const std::string& name, const std::string& db,
                             std::vector<std::string> extra, const std::string& executable) {
    portFile_ = (dir.path() / (name + ".port")).string();
    std::vector<std::string> argv = {
        executable,                   "--port", "0", "--port-file", portFile_, "--data-dir",
        (dir.path() / name).string(), "--db",   db};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int ServerProcess::port() {
    // At most 200 rounds of 25 ms, about five seconds.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(portFile_);
        int port = 0;
        if (in >> port && port > 0)
            return port;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
}

int ServerProcess::stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace servertest
