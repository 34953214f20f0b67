/*
 * Runs the server's Api inside the test process, on a fresh SQLite or Postgres database and a
 * clock the test sets. The constructor opens the database, fills in the configuration and prepares
 * the Api. Requests then go through call(), which hands them straight to Api::handle, and the
 * helpers for players and levels build on the same route.
 */
#include "tests/server/ApiHarness.h"

#include "server/Crypto.h"
#include "tests/server/PostgresCluster.h"

namespace servertest {

using json = nlohmann::json;

std::string backendName(Backend backend) {
    return backend == Backend::kSqlite ? "Sqlite" : "Postgres";
}

// On failure the result is null and `error` says why. The SQLite file has a fixed name, so the
// database is fresh only when `dir` has not been used for one before.
std::unique_ptr<server::Database> openFreshDatabase(Backend backend, const testsupport::TempDir& dir,
                                                    std::string& error, std::string* location) {
    std::string where;
    if (backend == Backend::kSqlite) {
        where = (dir.path() / "server.db").string();
    } else {
        if (!PostgresCluster::shared().ensureRunning(error))
            return nullptr;
        where = PostgresCluster::shared().createDatabase();
    }
    // Set before opening, so the caller learns the location even if the open fails.
    if (location)
        *location = where;
    auto db = server::Database::open(where, error);
    if (!db && error.empty())
        error = "cannot open " + where;
    return db;
}

// Failure does not throw: api_ stays null and error_ holds the reason. Check for that before the
// first call(), which uses api_ directly.
ApiHarness::ApiHarness(Backend backend, int64_t startTime,
                       const std::function<void(server::ApiConfig&)>& tune)
    : now_(startTime) {
    db_ = openFreshDatabase(backend, dir_, error_);
    if (!db_)
        return;
    server::ApiConfig config;
    config.siteUrl = kSiteUrl;
    config.adminTokenHash = server::Crypto::sha256Hex(kAdminToken);
    // Reads now_ at each call, so a change of time reaches the running Api. The lambda holds
    // `this`, so the harness must not move.
    config.now = [this] { return now_.load(); };
    // Kept public records live by the same manual clock: advance() by a second lets them expire.
    config.clockMs = [this] { return now_.load() * 1000; };
    // Runs after the defaults are set and before the Api is built, so a test can override each of
    // them.
    if (tune)
        tune(config);
    api_ = std::make_unique<server::Api>(*db_, config);
    if (!api_->prepare(error_))
        api_.reset();
}

ApiHarness::Reply ApiHarness::call(const std::string& method, const std::string& path, const json& body,
                                   const std::string& token) {
    server::ApiRequest request;
    request.method = method;
    // "levels" becomes "/api/levels"; a path with a leading slash is sent as it is.
    request.target = path.rfind("/", 0) == 0 ? path : "/api/" + path;
    // Null sends no body. A JSON string is sent raw, without quotes, which lets a test post
    // malformed text.
    if (!body.is_null())
        request.body = body.is_string() ? body.get<std::string>() : body.dump();
    if (!token.empty())
        request.headers[server::Api::kSessionHeader] = token;
    server::ApiResponse response = api_->handle(request);
    Reply reply;
    reply.status = response.status;
    reply.text = response.body;
    // With exceptions off, a reply that is not JSON gives a discarded value; its text is still in
    // reply.text.
    reply.body = json::parse(response.body, nullptr, false);
    return reply;
}

ApiHarness::Player ApiHarness::registerPlayer(const std::string& name) {
    Reply reply = post("user/registerNew", {{"country", "NZ"}, {"timezone", "Pacific/Auckland"}}, "");
    Player player;
    player.id = reply.body["user"]["id"].get<int64_t>();
    player.token = reply.body["user"]["token"].get<std::string>();
    player.shareCode = reply.body["user"]["shareCode"].get<std::string>();
    if (!name.empty())
        post("user/update", {{"name", name}}, player.token);
    return player;
}

// `name` is used only when `level` is null. Returns 0 when the server does not answer 200.
int64_t ApiHarness::publish(const Player& author, const std::string& name, json level) {
    Reply reply = post("levels", level.is_null() ? sampleLevel(name) : level, author.token);
    return reply.status == 200 ? reply.body["id"].get<int64_t>() : 0;
}

// The name is written twice, beside the data and inside it. No two of the ten inner arrays start
// with the same pair of numbers.
json ApiHarness::sampleLevel(const std::string& name) {
    json shapes = json::array({
        json::array({json::array({0, 0, 1, 2}), json::array({1, 0, 1, 2}), json::array({0, 1, 3, 3})}),
        json::array({json::array({2, 0, 4}), json::array({3, 0, 4}), json::array({3, 1, 5})}),
        json::array(
            {json::array({1, 1, 6}), json::array({2, 1, 6}), json::array({1, 2, 7}), json::array({2, 2, 7})}),
    });
    return {{"name", name}, {"data", {{"name", name}, {"speed", 0.5}, {"shapes", shapes}}}};
}

} // namespace servertest
