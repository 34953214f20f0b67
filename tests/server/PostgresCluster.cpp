/*
 * Runs a private PostgreSQL server for the tests and hands out new databases on it. The first
 * ensureRunning finds the installed binaries, creates a data directory in a temporary folder,
 * starts the server on a free local port and waits until it accepts connections; later calls
 * repeat that first outcome. createDatabase and baseUrl rely on the port chosen there, so
 * ensureRunning has to succeed first. stop ends the process and then deletes the folder, and it
 * also clears up after a start that failed halfway.
 */
#include "tests/server/PostgresCluster.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace servertest {
namespace {

namespace fs = std::filesystem;

std::string findBinaries() {
    std::error_code ec;
    std::vector<fs::path> found;
    // With the error_code overload a missing directory gives an empty loop instead of an
    // exception, and the function returns an empty string.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(entry.path() / "bin" / "postgres"))
            found.push_back(entry.path() / "bin");
    }
    if (found.empty())
        return {};
    // Takes the last directory in path order: with 14 and 16 installed, the one under 16.
    std::sort(found.begin(), found.end());
    return found.back().string();
}

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back. The socket is
    // closed before returning so that the server can bind the port itself. The result is 0 if
    // either call fails.
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    close(s);
    return port;
}

// Starts a program as the given user (dropping root first when running as root), output discarded.
pid_t spawnAs(uid_t uid, gid_t gid, const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // The order matters: after setuid the process is no longer root and could not change its
        // groups any more.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv returns only when it fails. The child then leaves through _exit, so it does not
        // run the exit handlers and static destructors it copied from the test process.
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit code and gives -1, which callers treat as a failure
    // like any other non-zero value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PostgresCluster& PostgresCluster::shared() {
    // Built on first use and shared by the whole process, so the cost of initdb and start-up is
    // paid once.
    static PostgresCluster cluster;
    return cluster;
}

bool PostgresCluster::required() {
    const char* ci = std::getenv("CI");
    // The value has to be exactly "true"; an unset variable or "1" gives false.
    return ci && std::string(ci) == "true";
}

std::string PostgresCluster::baseUrl() const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/";
}

bool PostgresCluster::ensureRunning(std::string& error) {
    // One attempt per process: a failed start is not tried again, and its message is returned to
    // every later caller.
    if (!tried_) {
        tried_ = true;
        running_ = start(startError_);
        if (!running_)
            stop();
    }
    error = startError_;
    return running_;
}

bool PostgresCluster::start(std::string& error) {
    std::string bin = findBinaries();
    if (bin.empty()) {
        error = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/postgres)";
        return false;
    }
    uid_t uid = geteuid();
    gid_t gid = getegid();
    // PostgreSQL refuses to run as root, so a root process uses the postgres account for both
    // initdb and the server.
    if (uid == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw) {
            error = "running as root and there is no 'postgres' user to run PostgreSQL as";
            return false;
        }
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    std::string pattern = (fs::temp_directory_path() / "tessaly-pg-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so afterwards pattern holds the real
    // path. dir_ is set after that succeeds, which keeps stop from deleting a folder that was
    // never made.
    if (!mkdtemp(pattern.data())) {
        error = "mkdtemp failed";
        return false;
    }
    dir_ = pattern;
    // A folder made by root would be closed to the postgres user, who has to create the data
    // directory in it.
    if (chown(dir_.c_str(), uid, gid) != 0 || chmod(dir_.c_str(), 0700) != 0) {
        error = "cannot hand " + dir_ + " to the postgres user";
        return false;
    }
    std::string data = dir_ + "/data";
    // Trust authentication is what lets baseUrl do without a password.
    if (waitFor(spawnAs(uid, gid,
                        {bin + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "-E", "UTF8",
                         "--no-sync", "--no-instructions"})) != 0) {
        error = "initdb failed";
        return false;
    }
    port_ = freePort();
    // The Unix socket goes into the temporary folder instead of the system's default place.
    // Switching off fsync and its companions gives up surviving a crash for speed, which costs
    // nothing here because the data is deleted in stop.
    pid_ = spawnAs(uid, gid,
                   {bin + "/postgres", "-D", data, "-p", std::to_string(port_), "-k", dir_, "-c",
                    "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                    "full_page_writes=off", "-c", "max_connections=200"});
    std::string url = baseUrl() + "postgres";
    // 300 tries with 50 ms between them make the 15 seconds named in the message, not counting the
    // time the attempts take.
    for (int i = 0; i < 300; ++i) {
        PGconn* conn = PQconnectdb(url.c_str());
        bool ok = PQstatus(conn) == CONNECTION_OK;
        // libpq needs PQfinish even for a connection that failed, or its memory is lost on every
        // try.
        PQfinish(conn);
        if (ok)
            return true;
        int status = 0;
        // WNOHANG returns at once, with 0 while the server still runs. A match means it has exited
        // and been reaped, so pid_ is reset to keep stop from signalling a process id that is no
        // longer ours.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "postgres exited while starting";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "postgres did not accept connections within 15 seconds";
    return false;
}

std::string PostgresCluster::createDatabase() {
    // The process id and a running number keep names apart, giving for example tessaly_4242_3. A
    // database name cannot be passed as a query parameter, so it is joined into the statement.
    std::string name = "tessaly_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    PGconn* conn = PQconnectdb((baseUrl() + "postgres").c_str());
    // The name is made here from numbers, never from outside input.
    PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    PQclear(result);
    PQfinish(conn);
    return baseUrl() + name;
}

void PostgresCluster::stop() {
    // The guard makes a second call harmless and matters for the value itself: kill with -1 would
    // signal every process it may reach.
    if (pid_ > 0) {
        // SIGINT is PostgreSQL's fast shutdown.
        kill(pid_, SIGINT);
        int status = 0;
        // Waits for the server to end before its folder is removed, since it still writes there
        // while shutting down.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    running_ = false;
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        dir_.clear();
    }
}

} // namespace servertest
