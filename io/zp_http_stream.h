#pragma once

#include <chrono>
#include <cstdint>

#include "core/zp_string.h"
#include "io/zp_socket_stream.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

// A small blocking HTTP/1.0 client as a stream: Prepare (which connects), SendRequest, then Read
// the reply body. Reply headers and bodies have size limits, every transfer a time-out, and the
// whole request (connect, redirects and the body read to its end) the request deadline.
class ZpHTTPStream : public ZpTCPClient
{
public:
    static constexpr int32_t kMaxHeaderLines = 100;
    static constexpr int32_t kMaxHeaderLineBytes = 8192;
    static constexpr int64_t kDefaultMaxBody = int64_t(64) << 20;
    static constexpr int32_t kDefaultRequestTimeoutMs = 120000;

    ZpHTTPStream();
    ~ZpHTTPStream() override;

    // Connects and prepares a GET: the fields become the query (name=value, percent-encoded as
    // UTF-8, joined by "&"). fields may be null.
    void PrepareGet(const ZpString& host, const ZpString& path, const ZpAttributeList* fields, uint16_t port);
    // Connects and prepares a POST with the fields as an application/x-www-form-urlencoded body.
    void PreparePost(const ZpString& host, const ZpString& path, const ZpAttributeList* fields, uint16_t port);
    // Sends the request and reads the status line and headers, following up to redirects
    // redirections (http only; a POST is never sent on to another host). True for a 2xx status.
    // The stream then stands at the first byte of the body.
    bool SendRequest(int32_t redirects);

    // The value of the reply header (any letter case); throws "Requested HTTP header not found."
    ZpString GetHeader(const ZpString& name) const;
    bool HasHeader(const ZpString& name) const;
    int32_t GetStatus() const { return mStatus; }
    // The Content-Length of the reply, 0 when absent.
    int64_t GetSize() override;
    // The reply body as it arrives (at most count bytes, what came in so far): stops at the
    // announced length, decodes chunked transfers, and throws beyond the body limit. 0 at the end.
    int32_t Read(void* buffer, int32_t count) override;
    virtual void AddReplyHeader(const ZpString& name, const ZpString& value);

    void SetMaxBodySize(int64_t bytes) { mMaxBody = bytes; }
    // The longest time of one request from Prepare to the body's last byte; Prepare starts it.
    void SetRequestTimeout(int32_t milliseconds) { mRequestTimeoutMs = milliseconds; }
    const ZpString& GetPath() const { return mPath; }
    const ZpString& GetHost() const { return mHost; }
    uint16_t GetPort() const { return mRequestPort; }

private:
    void Prepare(int32_t kind, const ZpString& host, const ZpString& path, const ZpAttributeList* fields,
                 uint16_t port);
    // One header line, carriage returns dropped; false at the end of the data.
    bool ReadHeaderLine(ZpString& line);
    int32_t ReadRaw(void* buffer, int32_t count);
    int64_t ReadChunkSize();

    ZpAttributeList mHeaders;
    ZpString mHost;
    ZpString mPath;
    ZpString mQuery;
    uint16_t mRequestPort = 80;
    ZpMemoryStream mBody;
    int64_t mContentLength = 0;
    bool mHasContentLength = false;
    bool mChunked = false;
    int64_t mChunkLeft = 0;
    bool mBodyEnded = false;
    int64_t mDelivered = 0;
    int64_t mMaxBody = kDefaultMaxBody;
    int32_t mStatus = -1;
    int32_t mKind = 0;
    int32_t mRequestTimeoutMs = kDefaultRequestTimeoutMs;
    std::chrono::steady_clock::time_point mHeaderDeadline{};
};

// Splits "scheme://host:port/path?query" into host, path (from the first "/", query included; "/"
// when absent) and port (80 when absent or 0). The scheme is not examined.
void ZpSplitURL(const ZpString& url, ZpString& host, ZpString& path, uint16_t& port);
// Every character other than a-z, A-Z and 0-9 as "%" and two upper-case hexadecimal digits per
// byte of its UTF-8 form.
ZpString ZpURLEncode(const ZpString& text);
// Blanks and control characters, and every byte of the UTF-8 form of non-ASCII characters, as
// "%XX"; all other characters (including "/", "?" and "&") stay.
ZpString ZpURLEscapePath(const ZpString& path);
