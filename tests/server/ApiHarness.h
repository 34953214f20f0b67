#pragma once

#include "server/Api.h"
#include "server/Database.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>

namespace servertest {

enum class Backend { kSqlite, kPostgres };

std::string backendName(Backend backend);

// Opens a fresh database of the backend: a SQLite file in `dir`, or a new database in the shared
// PostgreSQL cluster. Returns null and fills `error` when the backend is not available.
std::unique_ptr<server::Database> openFreshDatabase(Backend backend, const testsupport::TempDir& dir,
                                                    std::string& error, std::string* location = nullptr);

// Skips the test (or fails it under CI=true) when PostgreSQL cannot run here.
#define SKIP_WITHOUT_BACKEND(harnessOrError)                                                                 \
    do {                                                                                                     \
        if (!(harnessOrError).empty()) {                                                                     \
            if (servertest::PostgresCluster::required())                                                     \
                FAIL() << "PostgreSQL is required under CI=true: " << (harnessOrError);                      \
            GTEST_SKIP() << (harnessOrError);                                                                \
        }                                                                                                    \
    } while (0)

// The API on a fresh database with a manual clock, called in-process.
class ApiHarness {
public:
    static constexpr const char* kAdminToken = "test-administrator-token-0123456789";
    static constexpr const char* kSiteUrl = "https://tessaly.example/";

    struct Reply {
        int status = 0;
        nlohmann::json body;
        std::string text;
    };
    struct Player {
        int64_t id = 0;
        std::string token;
        std::string shareCode;
    };

    // Empty `error()` when ready.
    explicit ApiHarness(Backend backend, int64_t startTime = 1'790'000'000,
                        const std::function<void(server::ApiConfig&)>& tune = {});

    const std::string& error() const { return error_; }
    server::Api& api() { return *api_; }
    server::Database& db() { return *db_; }
    const testsupport::TempDir& dir() const { return dir_; }

    int64_t now() const { return now_; }
    void setNow(int64_t t) { now_ = t; }
    void advance(int64_t seconds) { now_ += seconds; }

    Reply call(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr,
               const std::string& token = "");
    Reply get(const std::string& path, const std::string& token = "") {
        return call("GET", path, nullptr, token);
    }
    Reply post(const std::string& path, const nlohmann::json& body, const std::string& token) {
        return call("POST", path, body, token);
    }
    Reply admin(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr) {
        return call(method, path, body, kAdminToken);
    }

    Player registerPlayer(const std::string& name = "");
    // Publishes `level` (default: a valid three-piece level named `name`); returns the new id.
    int64_t publish(const Player& author, const std::string& name = "Fox", nlohmann::json level = nullptr);

    // A level the editor could make: three pieces of a 4 x 3 block, two frames in the first piece.
    static nlohmann::json sampleLevel(const std::string& name = "Fox");

private:
    testsupport::TempDir dir_;
    std::string error_;
    std::unique_ptr<server::Database> db_;
    std::unique_ptr<server::Api> api_;
    std::atomic<int64_t> now_;
};

} // namespace servertest
