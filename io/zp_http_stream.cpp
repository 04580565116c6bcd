/*
 * Speaks HTTP/1.0 over the inherited socket and hands out the reply body through Read. A prepare
 * call resets the reply state, sets the request deadline, connects, and stores the target with
 * either a query or a form body. SendRequest then writes the request, parses the status line and
 * headers, and calls itself again for a redirection it follows. It also sets the framing fields
 * (content length, chunked flag, delivered count) that Read depends on, so Read belongs after it.
 */
#include "io/zp_http_stream.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "io/zp_encoding.h"
#include "io/zp_io_internal.h"

using namespace ZpLibraryInternals;

namespace {

constexpr int32_t kGet = 0;
constexpr int32_t kPost = 1;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendPercent(ZpString& out, uint8_t byte)
{
    const char16_t text[3] = {u'%', char16_t(kHexDigits[byte >> 4]), char16_t(kHexDigits[byte & 15])};
    out.AppendWide(text, 3);
}

bool isAlphanumeric(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Fields keep their list order, and a null list gives empty text. Names and values are encoded
// separately, so that a "&" or "=" inside one is not taken for a separator: the field q with the
// value "a b&c" gives "q=a%20b%26c".
ZpString formText(const ZpAttributeList* fields)
{
    ZpString text;
    if (fields == nullptr)
        return text;
    for (int32_t i = 0; i < fields->GetCount(); ++i)
    {
        if (i > 0)
            text.AppendChar(u'&');
        text.Append(ZpURLEncode((*fields)[i]->mName));
        text.AppendChar(u'=');
        text.Append(ZpURLEncode((*fields)[i]->mValue));
    }
    return text;
}

[[noreturn]] void httpError(const char* message)
{
    ZpThrowIo(kZpErrorHTTP, message);
}

// The folder of a request path (up to its last "/", the query left out).
ZpString pathDirectory(const ZpString& path)
{
    // The search for the last slash stops at the "?", so slashes inside a query do not count:
    // "/a/b?x=/c" gives "/a/".
    int32_t end = path.Find(u'?', 0);
    if (end < 0)
        end = path.GetLength();
    const int32_t slash = path.Mid(0, end).FindReverse(u'/');
    return slash < 0 ? ZpString("/") : path.Mid(0, slash + 1);
}

// A relative location against the current path: each leading "../" removes one folder.
ZpString joinLocation(const ZpString& currentPath, const ZpString& location)
{
    if (location.GetLength() > 0 && location[0] == u'/')
        return location; // an absolute path replaces the current one
    ZpString directory = pathDirectory(currentPath);
    ZpString rest = location;
    while (rest.GetLength() >= 3 && rest[0] == u'.' && rest[1] == u'.' && rest[2] == u'/')
    {
        rest = rest.Mid(3);
        // The closing slash is left out of the search so that the parent's slash is found: "/a/b/"
        // becomes "/a/". At the root nothing is found and "/" stays, so surplus "../" parts have
        // no effect.
        const int32_t slash = directory.Mid(0, directory.GetLength() - 1).FindReverse(u'/');
        directory = slash < 0 ? ZpString("/") : directory.Mid(0, slash + 1);
    }
    return directory.Concat(rest);
}

} // namespace

// ---------------------------------------------------------------- URL helpers

void ZpSplitURL(const ZpString& url, ZpString& host, ZpString& path, uint16_t& port)
{
    ZpString rest = url;
    const int32_t scheme = rest.FindNoCase("://", 0);
    if (scheme >= 0)
        rest = rest.Mid(scheme + 3);
    const int32_t slash = rest.Find(u'/', 0);
    if (slash >= 0)
    {
        host = rest.Mid(0, slash);
        path = rest.Mid(slash);
    }
    else
    {
        host = rest;
        path = "/";
    }
    port = 80;
    const int32_t colon = host.Find(u':', 0);
    if (colon >= 0)
    {
        const int64_t value = host.Mid(colon + 1).ToInteger(10);
        // The range is tested before narrowing to 16 bits, where 70000 would wrap to 4464; a value
        // outside 1 to 65535 gives 80 instead.
        port = value > 0 && value <= 65535 ? uint16_t(value) : uint16_t(80);
        host = host.Mid(0, colon);
    }
}

ZpString ZpURLEncode(const ZpString& text)
{
    ZpString out;
    const ZpMemoryBlock utf8 = ZpEncodeUTF8(text, false);
    const uint8_t* bytes = utf8.GetData();
    for (int32_t i = 0; i < utf8.GetSize(); ++i)
    {
        // The test runs on single UTF-8 bytes, so a character outside ASCII yields one escape per
        // byte: U+00E9 becomes "%C3%A9".
        if (isAlphanumeric(bytes[i]))
            out.AppendChar(char16_t(bytes[i]));
        else
            appendPercent(out, bytes[i]);
    }
    return out;
}

ZpString ZpURLEscapePath(const ZpString& path)
{
    ZpString out;
    const ZpMemoryBlock utf8 = ZpEncodeUTF8(path, false);
    const uint8_t* bytes = utf8.GetData();
    for (int32_t i = 0; i < utf8.GetSize(); ++i)
    {
        // Escaping blanks and line ends keeps the path from splitting the request line. A "%"
        // passes unchanged, so a path that already holds escapes is not encoded twice.
        if (bytes[i] <= 32 || bytes[i] >= 127)
            appendPercent(out, bytes[i]);
        else
            out.AppendChar(char16_t(bytes[i]));
    }
    return out;
}

// ---------------------------------------------------------------- ZpHTTPStream

ZpHTTPStream::ZpHTTPStream() = default;

ZpHTTPStream::~ZpHTTPStream()
{
    mHeaders.Clear(false);
}

void ZpHTTPStream::Prepare(int32_t kind, const ZpString& host, const ZpString& path, const ZpAttributeList* fields,
                           uint16_t port)
{
    // The status stays -1 until SendRequest has parsed a status line.
    mStatus = -1;
    mKind = kind;
    mHeaders.Clear(false);
    mBodyEnded = false;
    mChunked = false;
    mDelivered = 0;
    // The deadline is set before Connect so that connecting counts against it. A time-out of zero
    // or less is raised to 1 ms.
    SetDeadline(Clock::now() + std::chrono::milliseconds(std::max(mRequestTimeoutMs, 1)));
    Connect(port, host);
    mBody.Clear();
    mHost = host;
    mPath = path.GetLength() > 0 ? path : ZpString("/");
    mRequestPort = port != 0 ? port : uint16_t(80);
    if (kind == kGet)
        mQuery = formText(fields);
    else
    {
        mQuery.Clear();
        // The form body is built in memory up front, because SendRequest must announce its size in
        // Content-Length before sending it.
        ZpTextWriter writer(mBody, "utf-8");
        writer.Write(formText(fields));
        writer.Close();
    }
}

void ZpHTTPStream::PrepareGet(const ZpString& host, const ZpString& path, const ZpAttributeList* fields, uint16_t port)
{
    Prepare(kGet, host, path, fields, port);
}

void ZpHTTPStream::PreparePost(const ZpString& host, const ZpString& path, const ZpAttributeList* fields, uint16_t port)
{
    Prepare(kPost, host, path, fields, port);
}

// Goes past this class's own Read, which would apply the body framing to header bytes and
// chunk-size lines.
int32_t ZpHTTPStream::ReadRaw(void* buffer, int32_t count)
{
    return ZpSocketStream::Read(buffer, count);
}

// Gives the text up to a line feed. An empty line returns true with empty text, which is how
// callers tell the end of the headers from a closed connection. If the peer closes in mid-line,
// the partial line is still returned. The caller must have set mHeaderDeadline first.
bool ZpHTTPStream::ReadHeaderLine(ZpString& line)
{
    // One byte per receive, so that no byte of the body is consumed with the header.
    uint8_t bytes[kMaxHeaderLineBytes];
    int32_t n = 0;
    for (;;)
    {
        // The whole header must arrive within one time-out, however slowly a peer sends it.
        if (std::chrono::steady_clock::now() > mHeaderDeadline)
            ZpThrowIo(kZpErrorSocket, "The network connection timed out.");
        uint8_t byte = 0;
        if (ReadRaw(&byte, 1) < 1)
        {
            if (n == 0)
                return false;
            break;
        }
        if (byte == 10)
            break;
        if (byte == 13)
            continue;
        // Tested before storing, so a line may fill the buffer exactly; line ends do not count
        // towards the limit.
        if (n == kMaxHeaderLineBytes)
            httpError("HTTP reply header too large.");
        bytes[n++] = byte;
    }
    line = ZpDecodeUTF8(bytes, n);
    return true;
}

// The reply that ends the chain of redirections decides the result and leaves its status, headers
// and framing in the object. With redirects at 0, a 3xx reply returns false and its headers stay
// readable.
bool ZpHTTPStream::SendRequest(int32_t redirects)
{
    if (mKind != kGet && mKind != kPost)
        return false;
    {
        // Every line ends in CR LF, as HTTP asks (strict servers and proxies refuse a bare LF).
        ZpTextWriter writer(*this, "utf-8");
        auto line = [&writer](const ZpString& text) {
            writer.Write(text);
            writer.Write(ZpString("\r\n"));
        };
        ZpString target = ZpURLEscapePath(mPath);
        if (mKind == kPost)
        {
            line(ZpConcat("POST ", target).Concat(" HTTP/1.0"));
            line("Content-Type: application/x-www-form-urlencoded");
            line(ZpConcat("Content-Length: ", ZpString::FromInteger(mBody.GetSize())));
        }
        else
        {
            if (mQuery.GetLength() != 0)
            {
                target.AppendChar(u'?');
                target.Append(mQuery);
            }
            line(ZpConcat("GET ", target).Concat(" HTTP/1.0"));
        }
        ZpString hostLine = ZpConcat("Host: ", mHost);
        hostLine.AppendChar(u':');
        hostLine.Append(ZpString::FromInteger(mRequestPort));
        line(hostLine);
        line("Connection: Close");
        line("");
        // Closed before the form body is sent, so that all header text precedes it on the
        // connection.
        writer.Close();
    }
    // Only a POST fills mBody; Prepare and the switch to GET below empty it, so a GET sends
    // nothing here.
    if (mBody.GetSize() > 0)
        ZpSocketStream::Write(mBody.GetData(), int32_t(mBody.GetSize()));

    // Status line.
    mHeaderDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeoutMs);
    ZpString line;
    if (!ReadHeaderLine(line))
        httpError("Invalid HTTP reply header.");
    const int32_t blank = line.Find(u' ', 0);
    if (blank < 0)
        httpError("Invalid HTTP reply header line.");
    // Takes the three characters after the first blank: "HTTP/1.0 404 Not Found" gives 404.
    mStatus = int32_t(line.Mid(blank + 1, 3).ToInteger(10));
    // Framing is reset for each reply, because the Content-Length of a redirection would otherwise
    // cut off the body of the reply that follows it.
    mContentLength = 0;
    mHasContentLength = false;
    mChunked = false;
    mChunkLeft = 0;
    mBodyEnded = false;
    mDelivered = 0;
    mHeaders.Clear(false);

    for (int32_t lines = 0;; ++lines)
    {
        // The empty line that ends the headers counts as well, so at most 99 header lines pass.
        if (lines >= kMaxHeaderLines)
            httpError("HTTP reply header too large.");
        if (!ReadHeaderLine(line))
            httpError("ZpHTTPStream reading HTTP reply header.");
        if (line.GetLength() == 0)
            break;
        const int32_t colon = line.Find(u':', 0);
        if (colon < 0)
            httpError("ZpHTTPStream invalid HTTP reply header line.");
        ZpString name = line.Mid(0, colon);
        ZpString value = line.Mid(colon + 1);
        name.Trim();
        value.Trim();
        AddReplyHeader(name, value);
        if (name.CompareNoCase("Content-length") == 0)
        {
            int32_t used = 0;
            const int64_t length = value.ToInteger(10, &used);
            // A value without digits or below zero is treated as no length at all; unless the
            // reply is chunked, its body then runs until the peer closes.
            mHasContentLength = used > 0 && length >= 0;
            mContentLength = mHasContentLength ? length : 0;
        }
        else if (name.CompareNoCase("Transfer-Encoding") == 0 && value.FindNoCase("chunked", 0) >= 0)
            mChunked = true;
    }
    // GetHeader and HasHeader use a binary search by name, so they give reliable answers only once
    // this sort has run.
    mHeaders.CocktailSort([](const ZpAttribute& a, const ZpAttribute& b) { return a.mName.CompareNoCase(b.mName); });

    // Integer division leaves the class of the status: 204 / 100 is 2, a success. With redirects
    // left, a 3xx reply must carry a Location header, since GetHeader throws without one.
    if (redirects < 1 || mStatus / 100 != 3)
        return mStatus / 100 == 2;

    // Redirect.
    const ZpString location = GetHeader("Location");
    // Host and port start as the current ones, so a relative location stays on the same server.
    ZpString host = mHost;
    ZpString path;
    uint16_t port = mRequestPort;
    const int32_t scheme = location.FindNoCase("://", 0);
    if (scheme >= 0)
    {
        // Only plain http is spoken; a move to another scheme is not followed (never a downgrade).
        if (location.Mid(0, scheme).CompareNoCase("http") != 0)
            return false;
        ZpSplitURL(location, host, path, port);
    }
    else
        path = joinLocation(mPath, location);
    // The same host on a different port counts as another host. A POST that stays on its host and
    // port is sent again with its body, whatever the 3xx code.
    const bool otherHost = host.CompareNoCase(mHost) != 0 || port != mRequestPort;
    if (mKind == kPost && otherHost)
    {
        // The form data never travel on to another host: 307 and 308 would need them, so they are
        // not followed; any other redirection continues as a GET without body.
        if (mStatus == 307 || mStatus == 308)
            return false;
        mKind = kGet;
        mBody.Clear();
    }
    mHost = host;
    mPath = path.GetLength() > 0 ? path : ZpString("/");
    mRequestPort = port;
    // The new path already contains any query of its own, so the old one must not be appended to
    // it.
    mQuery.Clear();
    // The request asked for "Connection: Close", so the next one needs a new connection. The
    // request deadline from Prepare is not renewed here; all hops share it.
    Connect(port, host);
    return SendRequest(redirects - 1);
}

// Called for each header as it arrives, before the sort, so an override must not rely on GetHeader
// or HasHeader. Repeated names are kept as separate entries.
void ZpHTTPStream::AddReplyHeader(const ZpString& name, const ZpString& value)
{
    mHeaders.Add(new ZpAttribute{name, value});
}

ZpString ZpHTTPStream::GetHeader(const ZpString& name) const
{
    const int32_t index = ZpBinarySearchByName(0, mHeaders.GetCount() - 1, mHeaders, name);
    if (index < 0)
        httpError("Requested HTTP header not found.");
    return mHeaders[index]->mValue;
}

bool ZpHTTPStream::HasHeader(const ZpString& name) const
{
    return ZpBinarySearchByName(0, mHeaders.GetCount() - 1, mHeaders, name) >= 0;
}

int64_t ZpHTTPStream::GetSize()
{
    // 0 can also mean that the length is unknown; the end of the body shows only when Read returns
    // 0.
    return mContentLength;
}

int64_t ZpHTTPStream::ReadChunkSize()
{
    // Every chunk-size line gets a fresh time-out, as a long body may outlast a single one.
    // Trailer lines share that of the last size line.
    mHeaderDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeoutMs);
    ZpString line;
    if (!ReadHeaderLine(line))
        httpError("Invalid HTTP chunked body.");
    int32_t used = 0;
    line.Trim();
    const int64_t size = line.ToInteger(16, &used);
    // Limiting the size to 15 hexadecimal digits keeps it below 2^60, so it cannot wrap in 64
    // bits.
    if (used == 0 || size < 0 || used > 15)
        httpError("Invalid HTTP chunked body.");
    return size;
}

int32_t ZpHTTPStream::Read(void* buffer, int32_t count)
{
    if (count <= 0 || mBodyEnded)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t got = 0;
    // What has arrived is returned at once: a slow sender never holds the caller until the buffer
    // is full.
    while (got == 0 && !mBodyEnded)
    {
        int32_t want = count - got;
        // Chunked framing wins when a reply also has a Content-Length.
        if (mChunked)
        {
            if (mChunkLeft == 0)
            {
                mChunkLeft = ReadChunkSize();
                if (mChunkLeft == 0)
                {
                    // Trailer lines up to the empty one.
                    ZpString line;
                    // Trailer lines are read and dropped; the loop also ends if the peer closes
                    // without sending the empty line.
                    for (int32_t i = 0; ReadHeaderLine(line) && line.GetLength() != 0; ++i)
                        if (i >= kMaxHeaderLines)
                            httpError("HTTP reply header too large.");
                    mBodyEnded = true;
                    break;
                }
            }
            // Never asks beyond the current chunk, or the next size line would land in the
            // caller's buffer: with count 4096 and 100 bytes left, 100 are requested.
            want = int32_t(std::min<int64_t>(want, mChunkLeft));
        }
        else if (mHasContentLength)
        {
            const int64_t left = mContentLength - mDelivered;
            // Ends the body without another receive, which could block while the peer keeps the
            // connection open.
            if (left <= 0)
            {
                mBodyEnded = true;
                break;
            }
            want = int32_t(std::min<int64_t>(want, left));
        }
        const int32_t n = ReadRaw(out + got, want);
        if (n <= 0)
        {
            // The peer closed: the end of a body without length; a failure otherwise.
            if (mChunked || mHasContentLength)
                httpError("The HTTP reply body ended early.");
            mBodyEnded = true;
            break;
        }
        got += n;
        mDelivered += n;
        // A body of exactly mMaxBody bytes passes; the first byte beyond it throws.
        if (mDelivered > mMaxBody)
            httpError("HTTP reply body too large.");
        if (mChunked)
        {
            mChunkLeft -= n;
            if (mChunkLeft == 0)
            {
                uint8_t end[2];
                // A line end follows the data of each chunk and is consumed here, so that the next
                // ReadChunkSize starts on the size line. The second byte is read only after a CR,
                // which lets a bare LF pass.
                if (ReadRaw(&end[0], 1) < 1 || (end[0] == 13 && ReadRaw(&end[1], 1) < 1))
                    httpError("Invalid HTTP chunked body.");
            }
        }
    }
    return got;
}
