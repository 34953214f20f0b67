/*
 * Starts the server and runs it until SIGINT or SIGTERM. The data folder, settings, database,
 * optional seeding and access log are set up in that order, and the port is bound only once these
 * have succeeded. A second thread waits for the signal and stops the HTTP server while the main
 * thread serves. The exit status is 2 for bad arguments, 1 for a failed start or serving that ends
 * by itself, and 0 for help or a normal stop.
 */
#include "server/AccessLog.h"
#include "server/Api.h"
#include "server/Crypto.h"
#include "server/HttpServer.h"
#include "server/Seeder.h"
#include "server/ServerOptions.h"
#include "server/TextRules.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using server::ServerOptions;

// False only if the file cannot be opened. An empty file gives an empty string, which the callers'
// own checks then refuse.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The port file is replaced whole, so a reader never sees a half-written number.
bool writePortFile(const std::string& path, int port) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << "\n";
        // Catches a failed open as well as a failed write, before the rename can replace the old
        // file. Leaving the block closes the stream first.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tessaly-server: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ServerOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "tessaly-server: %s\n\n%s", error.c_str(), ServerOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ServerOptions::usage().c_str(), stdout);
        return 0;
    }

    std::string dataDir = options->resolvedDataDir();
    std::error_code ec;
    // A folder that already exists is no error, so ec is checked and not the return value.
    fs::create_directories(dataDir, ec);
    if (ec)
        return fail("cannot create " + dataDir + ": " + ec.message());

    server::ApiConfig config;
    config.siteUrl = options->siteUrl;
    auto zone = server::TimeZone::load(options->dailyTz, error);
    if (!zone)
        return fail(error);
    config.calendar = server::DailyCalendar(*zone);
    if (!options->adminTokenFile.empty()) {
        std::string token;
        if (!readFile(options->adminTokenFile, token))
            return fail("cannot read " + options->adminTokenFile);
        // Trimmed before it is measured and hashed, so a final newline in the file is not part of
        // the token.
        token = server::TextRules::trim(token);
        if (token.size() < 16)
            return fail("the administrator token in " + options->adminTokenFile +
                        " is shorter than 16 characters");
        config.adminTokenHash = server::Crypto::sha256Hex(token);
        auto permissions = fs::status(options->adminTokenFile, ec).permissions();
        // One group or other bit is enough: mode 640 gives the warning, 600 does not, and the
        // start goes on either way.
        if (!ec && (permissions & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            std::fprintf(stderr, "tessaly-server: warning: %s can be read by other users (chmod 600 it)\n",
                         options->adminTokenFile.c_str());
    }
    if (!options->promoAdFile.empty()) {
        std::string text;
        if (!readFile(options->promoAdFile, text))
            return fail("cannot read " + options->promoAdFile);
        // With exceptions off, a syntax error gives a discarded value, which is not an object, so
        // one check covers both bad JSON and a wrong type.
        config.promoAd = nlohmann::json::parse(text, nullptr, false);
        if (!config.promoAd.is_object())
            return fail(options->promoAdFile + " must hold a JSON object");
    }

    std::string location = options->db.empty() ? (fs::path(dataDir) / "server.db").string() : options->db;
    // One PostgreSQL connection per request thread, so no request waits for a connection.
    auto db = server::Database::open(location, error, options->threads);
    if (!db)
        return fail(error);
    server::Api api(*db, config);
    if (!api.prepare(error))
        return fail("cannot prepare the database: " + error);
    if (!options->seedDir.empty()) {
        server::Seeder::Report report;
        if (!server::Seeder::seed(*db, options->seedDir, api.config().now(), report, error))
            return fail("seeding failed: " + error);
        if (!report.alreadySeeded)
            std::fprintf(stderr, "tessaly-server: seeded %d gallery and %d daily levels (%d skipped)\n",
                         report.gallery, report.daily, report.skipped);
    }

    server::AccessLog log;
    std::string logPath =
        options->accessLog.empty() ? (fs::path(dataDir) / "access.log").string() : options->accessLog;
    if (!log.open(logPath, error))
        return fail(error);

    // Signals are taken by one thread that stops the server; request threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A thread inherits the mask of the one that creates it, so this must come before the waiter
    // and the request threads start. sigwait also needs the signals blocked, or they would end the
    // process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    server::HttpServer http(api, &log, options->threads);
    int port = http.bind(options->bind, options->port);
    if (port < 0)
        return fail("cannot listen on " + options->bind + ":" + std::to_string(options->port));
    // Written after bind, because with --port 0 the number is known only then.
    if (!options->portFile.empty() && !writePortFile(options->portFile, port))
        return fail("cannot write " + options->portFile);
    std::fprintf(stderr, "tessaly-server: serving http://%s:%d/api/ (%s)\n", options->bind.c_str(), port,
                 db->dialect() == server::DbDialect::kSqlite ? "SQLite" : "PostgreSQL");

    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        http.stop();
    });
    bool served = http.run();
    // SIGTERM is blocked in the waiter, so pthread_kill makes its sigwait return and does not end
    // the process. Without it, join would wait until a signal came from outside.
    if (!served) {
        // Serving ended without a signal: wake the waiter so the process can leave.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    return served ? 0 : 1;
}
