#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace server {

// Reads one HTTP/1.1 request from the bytes of a connection as they arrive, within fixed limits: the
// request line, the header section and the body (counted as it is decoded, whether it comes with a
// Content-Length or chunked) each have a ceiling, and the first byte past one fails the request at once
// with the status to answer (414, 431, 413), so that nothing beyond a limit is ever held. A request
// with neither Content-Length nor Transfer-Encoding has no body (RFC 9112, 6.3).
//
// feed() takes the bytes that have arrived, consumes what it parsed from the front of the buffer and
// leaves the rest (the next pipelined request) there. Not thread-safe; one reader per connection.
class HttpRequestReader {
public:
    struct Limits {
        size_t maxLineBytes = 8 * 1024;    // the request line
        size_t maxHeaderBytes = 16 * 1024; // the whole header section, request line included
        size_t maxBodyBytes = 256 * 1024;  // the decoded body
    };

    enum class Result { kIncomplete, kComplete, kFailed };

    explicit HttpRequestReader(Limits limits) : limits_(limits) {}

    Result feed(std::string& buffer);
    // Back to the start of a request (after one was completed or refused).
    void reset();

    // After kFailed: the status to answer.
    int failureStatus() const { return failureStatus_; }
    // The header section is complete and the client waits for "100 Continue" before the body; true once.
    bool takeContinueRequest();
    // Whether any byte of the current request has arrived.
    bool started() const { return started_; }

    // After kComplete (and for the parts read before kFailed).
    const std::string& method() const { return method_; }
    const std::string& target() const { return target_; }
    // Names in lower case; a repeated header keeps its last value.
    const std::map<std::string, std::string>& headers() const { return headers_; }
    std::string header(const std::string& lowerName) const;
    const std::string& body() const { return body_; }
    bool http10() const { return http10_; }
    // Whether the connection may carry another request after this one's reply.
    bool keepAlive() const;

private:
    enum class Phase { kHead, kLengthBody, kChunkSize, kChunkData, kChunkDataEnd, kTrailers, kDone };

    Result fail(int status);
    bool parseHead(const std::string& head);

    Limits limits_;
    Phase phase_ = Phase::kHead;
    int failureStatus_ = 0;
    bool started_ = false;
    bool continueRequested_ = false;
    size_t remaining_ = 0; // of the Content-Length body, or of the current chunk
    size_t trailerBytes_ = 0;

    std::string method_;
    std::string target_;
    std::map<std::string, std::string> headers_;
    std::string body_;
    bool http10_ = false;
};

} // namespace server
