// The game server under load: a tessaly-server process on 127.0.0.1 (SQLite, then PostgreSQL in a
// temporary cluster), 50 clients on keep-alive connections. In the same run it measures the rate of
// `GET /healthz` (the ceiling: the HTTP path and a trivial database answer) and a mixed workload of reads
// (lists, levels, average times) and writes (finishes, likes, comments), and reports requests/s, p50 and
// p99 of each and the ratio mixed / healthz. Every phase stops by itself after kPhaseSeconds or
// kMaxRequestsPerClient requests per client, whichever comes first.
//
//   tessaly_server_bench [--seconds S] [--clients N] [--server-threads N] [--sqlite-only] [--server EXE]
//   (the targets are for 50 clients and the server's default threads; --server runs another build of
//   tessaly-server, so that two builds can be measured in turn under the same load)
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The command line may overwrite this, and it must be settled before the first phase: runPhase
// sizes its per-client lists by it and waits for exactly that many threads to become ready.
int kClients = 50;
// It also sets the memory reserved up front: 20000 doubles are 160 kB a client, so 8 MB of
// latencies for 50 clients.
constexpr int kMaxRequestsPerClient = 20000;
constexpr int kLevels = 40;
double kPhaseSeconds = 4.0;
int kServerThreads = 0; // 0: the server's default
std::string serverExecutable = TESSALY_SERVER_EXE;

// The figures cover the timed requests of all clients together, failed ones included. The untimed
// first request of each client is in none of them.
struct PhaseResult {
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    long requests = 0;
    long failures = 0;
};

// Each client thread calls this for a connection of its own. TCP_NODELAY keeps small requests from
// being held back to be merged, which would show up as latency. The timeouts are in seconds, so a
// silent server ends in a failed request instead of a hang.
std::unique_ptr<httplib::Client> connect(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

json sampleLevel(const std::string& name) {
    json shapes = json::array({
        json::array({json::array({0, 0, 1, 2}), json::array({1, 0, 1, 2}), json::array({0, 1, 3, 3})}),
        json::array({json::array({2, 0, 4}), json::array({3, 0, 4}), json::array({3, 1, 5})}),
        json::array({json::array({1, 1, 6}), json::array({2, 1, 6}), json::array({1, 2, 7}), json::array({2, 2, 7})}),
    });
    return {{"name", name}, {"data", {{"name", name}, {"speed", 0.5}, {"shapes", shapes}}}};
}

// The kind of the last request a step made (the mixed phase names them), for the per-kind report.
thread_local const char* lastKind = "healthz";

// One request of a client: true when the server answered 200.
using Step = std::function<bool(httplib::Client&, int client, std::mt19937& random)>;

// Runs a closed loop: a client sends its next request after the previous answer, so at most
// kClients requests are in flight and the rate follows from the latency. With 50 clients and 5 ms
// an answer, the ceiling is 50 / 0.005 = 10000 requests/s.
PhaseResult runPhase(int port, const Step& step) {
    // Each thread writes to its own slot and the outer lists keep their size while threads run, so
    // recording needs no lock. The slots are read after the joins.
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<std::vector<std::pair<const char*, double>>> kinds(kClients);
    std::atomic<long> failures{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    const auto duration = std::chrono::duration<double>(kPhaseSeconds);
    std::vector<std::thread> threads;
    Clock::time_point start;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            auto client = connect(port);
            // A fixed seed per client (1 for client 0, 7920 for client 1) gives each client the
            // same sequence of random numbers in every run, yet different from its neighbours'.
            std::mt19937 random(unsigned(c) * 7919u + 1u);
            // Reserving for the largest possible count keeps reallocation of this list out of the
            // measured loop.
            latencies[c].reserve(kMaxRequestsPerClient);
            step(*client, c, random); // opens the connection before the clock starts
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            // `start` is a plain variable: it may be read here because the main thread writes it
            // before setting `go`, and this thread has seen `go` true.
            const auto end = start + std::chrono::duration_cast<Clock::duration>(duration);
            // The time is checked before a request, not during it, so the last request of a client
            // may finish after `end`.
            for (int i = 0; i < kMaxRequestsPerClient && Clock::now() < end; ++i) {
                auto before = Clock::now();
                bool ok = step(*client, c, random);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
                latencies[c].push_back(ms);
                // The step has just set lastKind on this same thread. It points to a string
                // literal, so keeping the bare pointer is enough.
                kinds[c].emplace_back(lastKind, ms);
                if (!ok)
                    ++failures;
            }
        });
    }
    while (ready.load() < kClients)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The clock must be read before `go` is set, since the waiting threads derive their end time
    // from it.
    start = Clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    // Taken after the last join, so it includes requests that overran the end, and it is shorter
    // than the phase when all clients reach the request cap early. The rate is right in both
    // cases.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Keyed by string, so kinds are merged by their text and not by the address of the literal.
    std::map<std::string, std::vector<double>> byKind;
    for (auto& k : kinds)
        for (auto& [kind, ms] : k)
            byKind[kind].push_back(ms);
    // A phase with a single kind, such as healthz, would only repeat its total here.
    if (byKind.size() > 1)
        for (auto& [kind, list] : byKind) {
            std::sort(list.begin(), list.end());
            std::printf("    %-14s %6zu requests  p50 %6.2f ms  p99 %6.2f ms\n", kind.c_str(), list.size(),
                        list[list.size() / 2], list[std::min(list.size() - 1, list.size() * 99 / 100)]);
        }
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    PhaseResult result;
    result.requests = long(all.size());
    result.failures = failures.load();
    result.requestsPerSecond = double(all.size()) / elapsed;
    // With no samples, size() - 1 would wrap around, so the percentiles stay 0. For 200 sorted
    // samples p50 is element 100 and p99 is element 198.
    if (!all.empty()) {
        result.p50Ms = all[all.size() / 2];
        result.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return result;
}

// Filled by prepare before the mixed phase, then read by all client threads at once without a
// lock, so it must not change while they run.
struct Fixture {
    std::vector<std::string> tokens;
    std::vector<int64_t> levels;
};

// Works through one connection, one request after another, and gives up at the first answer that
// is not 200, leaving the fixture partly filled.
bool prepare(int port, Fixture& fixture) {
    auto client = connect(port);
    // At least 50 players, so fewer clients still meet the same data; with 200 clients there are
    // 200 players, one token each.
    for (int c = 0; c < std::max(kClients, 50); ++c) {
        auto reply = client->Post("/api/user/registerNew", "{\"country\":\"FR\"}", "application/json");
        // An empty reply means no HTTP answer arrived, so it is tested before the status is read.
        if (!reply || reply->status != 200)
            return false;
        fixture.tokens.push_back(json::parse(reply->body)["user"]["token"]);
    }
    for (int i = 0; i < kLevels; ++i) {
        httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", fixture.tokens[size_t(i) % fixture.tokens.size()]}};
        auto reply = client->Post("/api/levels", session, sampleLevel("Bench " + std::to_string(i)).dump(),
                                  "application/json");
        if (!reply || reply->status != 200)
            return false;
        fixture.levels.push_back(json::parse(reply->body)["id"].get<int64_t>());
    }
    return true;
}

void report(const char* database, const char* phase, const PhaseResult& r) {
    std::printf("server/%s/%-8s %9.0f req/s  p50 %6.2f ms  p99 %6.2f ms  (%ld requests, %ld not 200)\n", database,
                phase, r.requestsPerSecond, r.p50Ms, r.p99Ms, r.requests, r.failures);
}

// Runs both phases against one server; false when it could not be started or prepared.
bool benchmark(const char* database, const std::string& db, const testsupport::TempDir& dir, bool& targetsMet) {
    std::vector<std::string> extra;
    if (kServerThreads > 0)
        extra = {"--threads", std::to_string(kServerThreads)};
    servertest::ServerProcess server(dir, std::string("bench-") + database, db, extra, serverExecutable);
    int port = server.port();
    if (port <= 0) {
        std::fprintf(stderr, "server/%s: the server did not start\n", database);
        return false;
    }
    Fixture fixture;
    if (!prepare(port, fixture)) {
        std::fprintf(stderr, "server/%s: preparing players and levels failed\n", database);
        return false;
    }
    // Runs before the mixed phase, so its writes have not yet added to the database.
    PhaseResult health = runPhase(port, [](httplib::Client& client, int, std::mt19937&) {
        auto reply = client.Get("/healthz");
        return reply && reply->status == 200;
    });
    report(database, "healthz", health);

    PhaseResult mixed = runPhase(port, [&fixture](httplib::Client& client, int c, std::mt19937& random) {
        const int64_t level = fixture.levels[random() % fixture.levels.size()];
        const std::string id = std::to_string(level);
        httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", fixture.tokens[size_t(c) % fixture.tokens.size()]}};
        // Out of 100: recent 20, hot 15, level 25, avgTime 15 and comments 5 make 80 reads; finish
        // 12, like 6 and comment 2 make 20 writes.
        int pick = int(random() % 100);
        auto send = [&]() -> httplib::Result {
            // These bounds repeat those of the branches below and must change with them, or
            // latencies are booked under the wrong kind. Likes and unlikes share one kind.
            lastKind = pick < 20 ? "recent" : pick < 35 ? "hot" : pick < 60 ? "level" : pick < 75 ? "avgTime"
                       : pick < 80 ? "comments" : pick < 92 ? "finish" : pick < 98 ? "like" : "comment";
            if (pick < 20)
                return client.Get("/api/levels/recent", session);
            if (pick < 35)
                return client.Get("/api/levels/hot", session);
            if (pick < 60)
                return client.Get("/api/levels/" + id, session);
            if (pick < 75)
                return client.Get("/api/levels/" + id + "/avgTime");
            if (pick < 80)
                return client.Get("/api/levels/" + id + "/comments");
            if (pick < 92)
                return client.Post("/api/levels/" + id + "/finished", session,
                                   json{{"time", 20 + int(random() % 200)}}.dump(), "application/json");
            if (pick < 98)
                return client.Post("/api/levels/" + id + (random() % 2 ? "/like" : "/unlike"), session, "", "");
            return client.Post("/api/levels/" + id + "/comments", session,
                               json{{"content", "Nice one " + std::to_string(random() % 1000)}}.dump(),
                               "application/json");
        };
        httplib::Result reply = send();
        // A comment past the per-player rate limit (429) is an answer too.
        return reply && (reply->status == 200 || reply->status == 429);
    });
    report(database, "mixed", mixed);
    double ratio = health.requestsPerSecond > 0 ? mixed.requestsPerSecond / health.requestsPerSecond : 0;
    // For example, 7000 mixed against 12000 healthz requests/s gives 0.58 and passes, but a single
    // failure in either phase misses the target.
    bool met = ratio >= 0.5 && mixed.p99Ms < 50.0 && mixed.failures == 0 && health.failures == 0;
    std::printf("server/%s/ratio    mixed / healthz = %.2f (target >= 0.50), mixed p99 %.2f ms (target < 50): %s\n",
                database, ratio, mixed.p99Ms, met ? "met" : "NOT MET");
    // Accumulates over databases: once one misses, the flag stays false. A miss does not alter the
    // return value.
    targetsMet = targetsMet && met;
    // Stopped before returning, so this server does not compete with the next database's run.
    server.stop();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool sqliteOnly = false;
    for (int i = 1; i < argc; ++i) {
        // Values are clamped: unreadable seconds become 0.5 and `--server-threads 0` becomes 1, so
        // the server's default is reached by leaving that flag out.
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            kPhaseSeconds = std::max(0.5, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--clients") == 0 && i + 1 < argc)
            kClients = std::clamp(std::atoi(argv[++i]), 1, 500);
        else if (std::strcmp(argv[i], "--server-threads") == 0 && i + 1 < argc)
            kServerThreads = std::clamp(std::atoi(argv[++i]), 1, 256);
        else if (std::strcmp(argv[i], "--sqlite-only") == 0)
            sqliteOnly = true;
        else if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            serverExecutable = argv[++i];
    }
    std::printf("server benchmark: %d clients on keep-alive connections, %.1f s per phase, 127.0.0.1 only\n",
                kClients, kPhaseSeconds);
    testsupport::TempDir dir;
    bool met = true;
    bool ran = benchmark("sqlite", (dir.path() / "bench.db").string(), dir, met);
    if (!sqliteOnly) {
        std::string error;
        // The call stands before `&& ran` so that PostgreSQL is measured even if SQLite failed. A
        // cluster that cannot start is reported as skipped and leaves the exit status alone.
        if (servertest::PostgresCluster::shared().ensureRunning(error))
            ran = benchmark("postgres", servertest::PostgresCluster::shared().createDatabase(), dir, met) && ran;
        else
            std::printf("server/postgres: skipped (%s)\n", error.c_str());
    }
    // The status tells whether the benchmarks ran; missed targets are printed and still exit with
    // 0.
    return ran ? 0 : 1;
}
