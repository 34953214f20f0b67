// The game server's request handling: bytes of a connection through the HTTP request reader, fed in
// pieces of the sizes the input's first byte picks, and every whole request through the API on a SQLite
// database of the process.
#include "fuzz/FuzzSupport.h"

#include "server/Api.h"
#include "server/ApiConfig.h"
#include "server/Database.h"
#include "server/HttpRequestReader.h"
#include "server/HttpServer.h"

#include <memory>

namespace {

server::Api& api() {
    static std::unique_ptr<server::Database> db;
    static std::unique_ptr<server::Api> instance = [] {
        std::string error;
        db = server::Database::open(fuzz::scratchDir() + "server.db", error);
        if (!db)
            std::abort();
        server::ApiConfig config;
        config.siteUrl = "https://puzzles.example/";
        config.now = [] { return int64_t(1700000000); };
        auto made = std::make_unique<server::Api>(*db, config);
        if (!made->prepare(error))
            std::abort();
        return made;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t piece = size_t(data[0] % 16) + 1;
    server::HttpRequestReader reader({512, 2048, server::HttpServer::kMaxBodyBytes});
    std::string buffer;
    for (size_t i = 1; i < size; i += piece) {
        buffer.append(reinterpret_cast<const char*>(data) + i, std::min(piece, size - i));
        for (;;) {
            auto result = reader.feed(buffer);
            if (result == server::HttpRequestReader::Result::kFailed)
                return 0;
            if (result == server::HttpRequestReader::Result::kIncomplete)
                break;
            server::ApiRequest request;
            request.method = reader.method();
            request.target = reader.target();
            request.headers = reader.headers();
            request.body = reader.body();
            request.remoteAddress = "127.0.0.1";
            server::ApiResponse response = api().handle(request);
            if (response.status < 100 || response.status > 599)
                std::abort();
            reader.reset();
        }
    }
    return 0;
}
