/*
 * Feeds the HTTP request parser byte strings directly, without a socket. The caller owns the
 * buffer: it appends what has arrived, and feed() takes out what it uses and says whether the
 * request is incomplete, complete or failed. The parsed parts are read after completion and the
 * status code after a failure. One reader serves several requests in turn if reset() is called
 * between them.
 */
#include "server/HttpRequestReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using server::HttpRequestReader;
using Result = HttpRequestReader::Result;

// In order these bound the request line, the headers and the body, as the 414, 431 and 413 cases
// below show. They are small so that short strings can pass them.
HttpRequestReader::Limits limits() {
    return {64, 256, 32};
}

TEST(HttpRequestReaderTest, ARequestReadsTheSameWholeOrOneByteAtATime) {
    // The chunks of 5, 3 and 1 bytes join to the nine bytes {"a":"b"}. Around them are a leading
    // blank line, a padded header value, a chunk extension, a trailer and the start of a second
    // request.
    const std::string request = "\r\nPOST /api/levels/7/comments?x=1 HTTP/1.1\r\nHost: a\r\nX-Kpq-Session-Token:  t \r\n"
                                "Transfer-Encoding: chunked\r\n\r\n"
                                "5\r\n{\"a\":\r\n3;name=v\r\n\"b\"\r\n1\r\n}\r\n0\r\nTrailer: x\r\n\r\n"
                                "GET /next HTTP/1.1\r\n";
    for (size_t step : {request.size(), size_t(1), size_t(7)}) {
        HttpRequestReader reader(limits());
        std::string buffer;
        Result result = Result::kIncomplete;
        // Feeding stops at the first complete request. append() shortens the last piece when fewer
        // than step bytes remain.
        for (size_t i = 0; i < request.size() && result == Result::kIncomplete; i += step) {
            buffer.append(request, i, step);
            result = reader.feed(buffer);
        }
        ASSERT_EQ(result, Result::kComplete) << step;
        EXPECT_EQ(reader.method(), "POST");
        EXPECT_EQ(reader.target(), "/api/levels/7/comments?x=1");
        EXPECT_EQ(reader.header("x-kpq-session-token"), "t");
        EXPECT_EQ(reader.body(), "{\"a\":\"b\"}");
        EXPECT_TRUE(reader.keepAlive());
        if (step == request.size())
            EXPECT_EQ(buffer, "GET /next HTTP/1.1\r\n") << "the next request stays in the buffer";
    }
}

TEST(HttpRequestReaderTest, LimitsAndMalformedFramingFailWithTheirStatus) {
    // Chunk sizes are hexadecimal: 21 is 33, one above the body limit of 32, and 10 followed by 11
    // is 16 + 17 = 33. Both are refused at the size line, before that chunk's data. A length too
    // large for 64 bits counts as malformed and gives 400, not 413.
    const struct {
        std::string bytes;
        int status;
    } cases[] = {
        {"GET /" + std::string(70, 'a'), 414},
        {"GET / HTTP/1.1\r\nA: " + std::string(300, 'v'), 431},
        {"POST / HTTP/1.1\r\nContent-Length: 33\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n21\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + std::string(16, 'x') + "\r\n11\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n folded\r\n\r\n", 400},
        {"GET /\x01 HTTP/1.1\r\n\r\n", 400},
        {"BAD\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        HttpRequestReader reader(limits());
        std::string buffer = c.bytes;
        EXPECT_EQ(reader.feed(buffer), Result::kFailed) << c.bytes;
        EXPECT_EQ(reader.failureStatus(), c.status) << c.bytes;
    }
}

TEST(HttpRequestReaderTest, ContinueIsAskedOnceAndConnectionRulesFollowTheVersion) {
    HttpRequestReader reader(limits());
    std::string buffer = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    EXPECT_EQ(reader.feed(buffer), Result::kIncomplete);
    EXPECT_TRUE(reader.takeContinueRequest());
    // Asking takes the request away, so a caller that polls again will not send a second 100
    // Continue.
    EXPECT_FALSE(reader.takeContinueRequest());
    // The head was taken in by the earlier feed(), so the body can arrive alone.
    buffer = "{}";
    EXPECT_EQ(reader.feed(buffer), Result::kComplete);
    EXPECT_EQ(reader.body(), "{}");

    const std::pair<std::string, bool> heads[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
    };
    for (const auto& [head, keepAlive] : heads) {
        // Without the reset the reader would still be at the end of the previous request. The
        // empty body checked below shows that "{}" was not carried over.
        reader.reset();
        buffer = head;
        ASSERT_EQ(reader.feed(buffer), Result::kComplete) << head;
        EXPECT_EQ(reader.keepAlive(), keepAlive) << head;
        EXPECT_TRUE(reader.body().empty());
    }
}

} // namespace
