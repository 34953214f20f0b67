/*
 * Runs one blocking HTTP exchange at a time on a libcurl easy handle that is kept between calls.
 * perform() refuses a bad URL or header before it touches the handle, then resets it, sets the
 * options and waits in curl_easy_perform. Meanwhile the callbacks fill the response and check the
 * size limit and the cancel flag through one shared TransferState. A failure leaves status 0, no
 * headers or body, and an error text. Because the handle is shared by successive calls, one object
 * must not run two transfers at once.
 */
#include "engine/platform/HttpTransferInternal.h"

#include "engine/base/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cmath>
#include <mutex>
#include <strings.h>

namespace eng {
namespace {

const char* const kUserAgent = "Tessaly/0.1";

// Shared by the three callbacks as their user pointer. It lives on perform()'s stack and borrows
// the response and the cancel flag, so it is valid only while that call runs.
struct TransferState {
    HttpResponse* response;
    size_t maxBytes;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
};

// The total is checked before appending, so the body never exceeds the limit: with maxBytes 100
// and 90 held, 10 more bytes are kept but 11 abort. libcurl reports the short return as a write
// error; tooLarge lets perform() tell the real cause.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t bytes = size * count;
    if (state->response->body.size() + bytes > state->maxBytes) {
        state->tooLarge = true;
        return 0; // aborts the transfer
    }
    state->response->body.append(data, bytes);
    return bytes;
}

std::string trimmed(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// Called by libcurl once per header line, line ending included; trimmed() removes that ending. The
// blank line closing the headers has no colon and is skipped. The return value must equal the
// bytes received, or libcurl aborts the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t bytes = size * count;
    std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: an interim reply (100 Continue) came before; keep only the final one.
        state->response->headers.clear();
        return bytes;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos && colon > 0)
        state->response->headers.emplace_back(trimmed(line.substr(0, colon)),
                                              trimmed(line.substr(colon + 1)));
    return bytes;
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. libcurl calls this about
// once a second even when no data moves, so a stalled transfer can be cancelled too.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    return state->cancel->load() ? 1 : 0;
}

bool isLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1)
        return (ntohl(address.s_addr) >> 24) == 127;
    return false;
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Uses libcurl's own parser, so the check sees the same host the transfer will connect to. On
// failure `parts` is left unchanged. The two strings belong to the caller and start as null, which
// curl_free accepts when parsing stops early.
bool splitUrl(const std::string& url, UrlParts& parts) {
    CURLU* handle = curl_url();
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    ok = ok && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        parts.scheme = scheme;
        parts.host = host;
        std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(handle);
    return ok;
}

// libcurl reads a timeout of 0 as its default or as no limit, so tiny values are raised to 1:
// 0.0004 s rounds to 0 and becomes 1 ms, while 10.0 s becomes 10000.
long milliseconds(double seconds) {
    return std::max(1L, std::lround(seconds * 1000.0));
}

} // namespace

// The constructor calls this as well, so a transfer object can't exist before libcurl is set up;
// call_once makes repeated and concurrent calls harmless.
void HttpTransfer::initGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpTransfer::HttpTransfer() {
    initGlobal();
    curl_ = curl_easy_init();
}

HttpTransfer::~HttpTransfer() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// A scheme libcurl doesn't know already fails in splitUrl() and is reported as malformed; one it
// knows but the client doesn't carry, such as ftp, gets the "unsupported scheme" text.
bool HttpTransfer::isAllowedUrl(const std::string& url, std::string& error) {
    UrlParts parts;
    if (!splitUrl(url, parts)) {
        error = "malformed URL";
        return false;
    }
    if (parts.scheme == "https")
        return true;
    if (parts.scheme == "http" && isLoopbackHost(parts.host))
        return true;
    error = parts.scheme == "http" ? "plain http is allowed only to loopback addresses"
                                   : "unsupported scheme " + parts.scheme;
    return false;
}

std::string HttpTransfer::describe(const std::string& url) {
    UrlParts parts;
    return splitUrl(url, parts) ? parts.scheme + "://" + parts.host : std::string("(malformed URL)");
}

HttpResponse HttpTransfer::perform(const HttpRequest& request, const HttpSettings& settings,
                                   const std::atomic<bool>& cancel) {
    HttpResponse response;
    response.url = request.url;
    response.tag = request.tag;
    if (!isAllowedUrl(request.url, response.error))
        return response;
    // libcurl sends header strings as given, so a line break inside one would start another header
    // line.
    for (const auto& header : request.headers) {
        if (header.find_first_of("\r\n") != std::string::npos) {
            response.error = "header with a line break";
            return response;
        }
    }
    auto* curl = static_cast<CURL*>(curl_);
    if (!curl) {
        response.error = "no HTTP transport";
        return response;
    }

    // Clears the options of the previous request, such as a DELETE verb or a body pointer, but
    // keeps live connections for reuse.
    curl_easy_reset(curl);
    TransferState state{&response, settings.maxReplyBytes, false, &cancel};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which don't suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // decode what the server encodes
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(settings.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(settings.totalTimeout));
    // Stops a reply early when its announced length is over the limit; onBody still counts, since
    // the length may be absent or smaller than the decoded body.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(settings.maxReplyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    // Progress calls are off by default; without this onProgress would never run and cancelling
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    UrlParts parts;
    if (splitUrl(request.url, parts) && parts.scheme == "http")
        curl_easy_setopt(curl, CURLOPT_PROXY, ""); // loopback traffic never goes through a proxy

    switch (request.method) {
    case HttpMethod::kGet:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::kPost:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        break;
    case HttpMethod::kDelete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    // An empty POST must set its size and data too, or libcurl would try to read the body from its
    // read callback. The bytes are not copied, so request.body must stay unchanged until the
    // transfer ends. For DELETE these options add the body while CUSTOMREQUEST keeps the verb.
    if (request.method == HttpMethod::kPost || !request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }

    // libcurl keeps only the pointer to this list, so it is freed after curl_easy_perform. A name
    // with nothing after the colon tells libcurl to leave out its own header of that name.
    curl_slist* headers = nullptr;
    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& header : request.headers) {
        headers = curl_slist_append(headers, header.c_str());
        hasExpect = hasExpect || strncasecmp(header.c_str(), "Expect:", 7) == 0;
        hasContentType = hasContentType || strncasecmp(header.c_str(), "Content-Type:", 13) == 0;
    }
    if (!hasExpect)
        headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip for larger bodies
    if (!hasContentType)
        headers = curl_slist_append(headers, "Content-Type:"); // not libcurl's form type: none was given
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);

    // HTTP error statuses end here as well: a 404 is CURLE_OK for libcurl and keeps its headers
    // and body.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.status = int(status);
        return response;
    }
    // Drops whatever arrived before the failure, so a caller never sees a partial reply.
    response.status = 0;
    response.headers.clear();
    response.body.clear();
    if (state.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        response.error = "reply larger than the limit";
    else if (result == CURLE_ABORTED_BY_CALLBACK)
        response.error = "cancelled";
    else
        response.error = curl_easy_strerror(result);
    logDebug("http: %s %s failed: %s", methodName(request.method), describe(request.url).c_str(),
             response.error.c_str());
    return response;
}

} // namespace eng
