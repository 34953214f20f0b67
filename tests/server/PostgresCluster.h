#pragma once

#include <string>

namespace servertest {

// A throw-away PostgreSQL cluster for the test process: initdb into a temporary folder and postgres on
// a free port of 127.0.0.1, both as the unprivileged "postgres" user when the tests run as root (the child
// drops root before exec, as runuser would) (PostgreSQL refuses to run as root). Started on first use,
// stopped at the end of the process.
class PostgresCluster {
public:
    static PostgresCluster& shared();

    // Starts the cluster if needed; false (with `error`) when PostgreSQL cannot run here.
    bool ensureRunning(std::string& error);
    // A new, empty database; returns its postgresql:// URL.
    std::string createDatabase();
    void stop();

    // Under CI=true a PostgreSQL that cannot start fails the suite instead of skipping it.
    static bool required();

private:
    PostgresCluster() = default;
    bool start(std::string& error);
    std::string baseUrl() const;

    bool tried_ = false;
    bool running_ = false;
    std::string startError_;
    std::string dir_;
    int port_ = 0;
    int pid_ = -1;
    int databases_ = 0;
};

} // namespace servertest
