#pragma once

#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace servertest {

// A tessaly-server process on a free port of 127.0.0.1, its data in `dir`/`name` and its port file
// beside it, with the database `db` and any further flags. Killed when it goes out of scope. `executable`
// (default: the one built with the tests) runs another build of the server, as the benchmark may.
class ServerProcess {
public:
    ServerProcess(const testsupport::TempDir& dir, const std::string& name, const std::string& db,
                  std::vector<std::string> extra = {}, const std::string& executable = TESSALY_SERVER_EXE);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Waits for the port file; 0 when the process died or took too long.
    int port();
    // SIGTERM and the exit status (-1 when it did not exit normally).
    int stop();

private:
    std::string portFile_;
    pid_t pid_ = -1;
};

} // namespace servertest
