/*
 * Parses an HTTP request step by step from a buffer that may grow between calls. feed runs a phase
 * machine: the head is parsed in one piece once its closing blank line is there, then the phase
 * moves to a body of known length, to the chunk phases, or straight to done. phase_, remaining_
 * and body_ carry the progress from one call to the next. After a complete or failed request, feed
 * repeats that result until reset is called.
 */
#include "server/HttpRequestReader.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Used for the method and for header names: printable ASCII without spaces or separators, and not
// empty.
bool isToken(const std::string& text) {
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (c <= 32 || c >= 127 || std::string_view("()<>@,;:\\\"/[]?={}").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

// A decimal Content-Length; false when it is not one or does not fit.
bool parseLength(const std::string& text, size_t& out) {
    // At most 18 digits stay below 10^18, which fits a 64-bit size_t, so the loop needs no
    // overflow check. Signs and blanks are refused as non-digits.
    if (text.empty() || text.size() > 18)
        return false;
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + size_t(c - '0');
    }
    out = value;
    return true;
}

// The hexadecimal size at the start of a chunk line (extensions after ';' are ignored).
bool parseChunkSize(const std::string& line, size_t& out) {
    size_t end = line.find(';');
    std::string digits = trimmed(line.substr(0, end));
    // 15 hexadecimal digits make at most 60 bits, so the sum below cannot overflow a 64-bit
    // size_t; "1a" gives 1 * 16 + 10 = 26.
    if (digits.empty() || digits.size() > 15)
        return false;
    size_t value = 0;
    for (char c : digits) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
        if (digit < 0)
            return false;
        value = value * 16 + size_t(digit);
    }
    out = value;
    return true;
}

} // namespace

// Clears all but the limits. Bytes of a following request are not touched, as they are in the
// caller's buffer.
void HttpRequestReader::reset() {
    phase_ = Phase::kHead;
    failureStatus_ = 0;
    started_ = false;
    continueRequested_ = false;
    remaining_ = 0;
    trailerBytes_ = 0;
    method_.clear();
    target_.clear();
    headers_.clear();
    body_.clear();
    http10_ = false;
}

HttpRequestReader::Result HttpRequestReader::fail(int status) {
    failureStatus_ = status;
    // A failure ends in kDone like a success; the nonzero failureStatus_ is what tells them apart
    // in later feed calls.
    phase_ = Phase::kDone;
    return Result::kFailed;
}

bool HttpRequestReader::takeContinueRequest() {
    bool requested = continueRequested_;
    continueRequested_ = false;
    return requested;
}

std::string HttpRequestReader::header(const std::string& lowerName) const {
    auto found = headers_.find(lowerName);
    return found == headers_.end() ? std::string() : found->second;
}

bool HttpRequestReader::keepAlive() const {
    std::string connection = lowered(header("connection"));
    // HTTP/1.0 closes unless the client asks to keep the connection, HTTP/1.1 keeps it unless told
    // to close. Searching within the value also finds the word in a list.
    if (http10_)
        return connection.find("keep-alive") != std::string::npos;
    return connection.find("close") == std::string::npos;
}

bool HttpRequestReader::parseHead(const std::string& head) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t firstSpace = line.find(' ');
    size_t lastSpace = line.rfind(' ');
    // Needs two different spaces: "GET /a HTTP/1.1" has them at 3 and 6, which gives the target
    // "/a". A third space would end up inside the target and is refused below.
    if (firstSpace == std::string::npos || lastSpace == firstSpace)
        return false;
    method_ = line.substr(0, firstSpace);
    target_ = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string version = line.substr(lastSpace + 1);
    if (!isToken(method_) || target_.empty() || target_.find(' ') != std::string::npos)
        return false;
    for (unsigned char c : target_)
        if (c <= 32 || c == 127)
            return false;
    if (version == "HTTP/1.0")
        http10_ = true;
    else if (version != "HTTP/1.1")
        return false;

    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        // feed cuts the closing blank line off the head, so the last field has no line end of its
        // own.
        if (end == std::string::npos)
            end = head.size();
        std::string field = head.substr(pos, end - pos);
        pos = end + 2;
        if (field.empty())
            continue;
        size_t colon = field.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        std::string name = field.substr(0, colon);
        if (!isToken(name))
            return false; // also refuses "Name : value" and folded lines (RFC 9112, 5.1 and 5.2)
        std::string value = trimmed(field.substr(colon + 1));
        // This also refuses a lone CR or LF left inside a value.
        for (unsigned char c : value)
            if ((c < 32 && c != '\t') || c == 127)
                return false;
        std::string lower = lowered(name);
        // The values are compared as text, before the new one replaces the old: a repeated "5"
        // passes, but "5" and "05" do not.
        if (lower == "content-length" && headers_.count(lower) && headers_[lower] != value)
            return false; // two different lengths: no way to tell where the body ends
        headers_[lower] = value;
    }
    return true;
}

HttpRequestReader::Result HttpRequestReader::feed(std::string& buffer) {
    // The buffer is left as it is here, so bytes of the next request wait until reset.
    if (phase_ == Phase::kDone)
        return failureStatus_ ? Result::kFailed : Result::kComplete;
    if (!buffer.empty())
        started_ = true;
    size_t pos = 0;
    Result result = Result::kIncomplete;
    // The exits inside the loop go through this, so that consumed bytes leave the buffer exactly
    // once and a later call does not parse them again.
    auto finish = [&](Result r) {
        buffer.erase(0, pos);
        return r;
    };

    while (result == Result::kIncomplete) {
        switch (phase_) {
        case Phase::kHead: {
            // Blank lines before a request are ignored (RFC 9112, 2.2).
            while (buffer.compare(pos, 2, "\r\n") == 0)
                pos += 2;
            size_t end = buffer.find("\r\n\r\n", pos);
            size_t lineEnd = buffer.find("\r\n", pos);
            // Without an end yet, both lengths count what has arrived, so the limits also stop a
            // head that never finishes. The line is checked first, so an overlong request line
            // gets 414 rather than 431.
            size_t headLength = (end == std::string::npos ? buffer.size() : end + 4) - pos;
            size_t lineLength = (lineEnd == std::string::npos ? buffer.size() : lineEnd) - pos;
            if (lineLength > limits_.maxLineBytes)
                return finish(fail(414));
            if (headLength > limits_.maxHeaderBytes)
                return finish(fail(431));
            // An unfinished head stays in the buffer and is searched again from its start on the
            // next call.
            if (end == std::string::npos)
                return finish(Result::kIncomplete);
            std::string head = buffer.substr(pos, end - pos);
            pos = end + 4;
            if (!parseHead(head))
                return finish(fail(400));
            std::string encoding = lowered(header("transfer-encoding"));
            bool hasLength = headers_.count("content-length") > 0;
            if (!encoding.empty()) {
                if (hasLength || http10_)
                    return finish(fail(400)); // both framings (request smuggling), or chunked in HTTP/1.0
                if (encoding != "chunked")
                    return finish(fail(501));
                phase_ = Phase::kChunkSize;
            } else if (hasLength) {
                if (!parseLength(header("content-length"), remaining_))
                    return finish(fail(400));
                // Checked before reserve, so a declared length cannot make it allocate more than
                // the limit.
                if (remaining_ > limits_.maxBodyBytes)
                    return finish(fail(413));
                body_.reserve(remaining_);
                phase_ = Phase::kLengthBody;
            } else {
                phase_ = Phase::kDone;
                return finish(Result::kComplete);
            }
            // Reached only when a body was declared; a request without one has returned above.
            if (lowered(header("expect")) == "100-continue")
                continueRequested_ = true;
            // Leaves the switch but not the loop, so body bytes that came with the head are
            // handled in this same call.
            break;
        }
        case Phase::kLengthBody: {
            // Takes no more than the body still needs; what follows belongs to the next request.
            // With a length of 0 nothing is taken and the request completes.
            size_t take = std::min(remaining_, buffer.size() - pos);
            body_.append(buffer, pos, take);
            pos += take;
            remaining_ -= take;
            if (remaining_ > 0)
                return finish(Result::kIncomplete);
            phase_ = Phase::kDone;
            return finish(Result::kComplete);
        }
        case Phase::kChunkSize: {
            size_t end = buffer.find("\r\n", pos);
            if (end == std::string::npos) {
                // Keeps a size line without an end, such as one with endless extensions, from
                // filling the buffer.
                if (buffer.size() - pos > 256)
                    return finish(fail(400));
                return finish(Result::kIncomplete);
            }
            size_t size = 0;
            if (!parseChunkSize(buffer.substr(pos, end - pos), size))
                return finish(fail(400));
            pos = end + 2;
            // body_ never exceeds the limit, so the subtraction cannot wrap, while adding size to
            // body_.size() could. With a limit of 262144 and 262000 bytes held, a chunk of 144
            // passes and one of 145 is refused.
            if (size > limits_.maxBodyBytes - body_.size())
                return finish(fail(413));
            remaining_ = size;
            // A chunk of size 0 ends the body and carries no data.
            phase_ = size == 0 ? Phase::kTrailers : Phase::kChunkData;
            break;
        }
        case Phase::kChunkData: {
            size_t take = std::min(remaining_, buffer.size() - pos);
            body_.append(buffer, pos, take);
            pos += take;
            remaining_ -= take;
            if (remaining_ > 0)
                return finish(Result::kIncomplete);
            phase_ = Phase::kChunkDataEnd;
            break;
        }
        case Phase::kChunkDataEnd:
            // The two bytes may arrive in separate reads, so they are judged only when both are
            // there.
            if (buffer.size() - pos < 2)
                return finish(Result::kIncomplete);
            if (buffer.compare(pos, 2, "\r\n") != 0)
                return finish(fail(400));
            pos += 2;
            phase_ = Phase::kChunkSize;
            break;
        case Phase::kTrailers: {
            // Trailer fields are read and dropped, within the header limit.
            size_t end = buffer.find("\r\n", pos);
            if (end == std::string::npos) {
                // trailerBytes_ holds the finished lines; the unfinished one is added only for
                // this check, as it will be counted again when it is whole.
                if (trailerBytes_ + buffer.size() - pos > limits_.maxHeaderBytes)
                    return finish(fail(431));
                return finish(Result::kIncomplete);
            }
            trailerBytes_ += end - pos + 2;
            if (trailerBytes_ > limits_.maxHeaderBytes)
                return finish(fail(431));
            // An empty line ends the trailers; after "0\r\n\r\n" it is the very first one.
            bool last = end == pos;
            pos = end + 2;
            if (last) {
                phase_ = Phase::kDone;
                return finish(Result::kComplete);
            }
            break;
        }
        case Phase::kDone:
            return finish(failureStatus_ ? Result::kFailed : Result::kComplete);
        }
    }
    return finish(result);
}

} // namespace server
