/*
 * Talks to the update server: it builds the request address from the log, downloads reply bodies
 * under time and size limits, and picks the entries an installation lacks. Trust runs in a chain:
 * the publisher's key verifies the signature over the index bytes, and the verified index supplies
 * the size and SHA-256 that a package must match. ZpGetUpdateServer therefore comes first, then
 * ZpRequestUpdateIndex, ZpSelectUpdateEntries and, for the chosen entries,
 * ZpDownloadUpdatePackage. Index, signature and packages all pass through ZpDownloadUpdateFile.
 */
#include "setup/engine/zp_update_protocol.h"

#include <algorithm>

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "io/zp_http_stream.h"
#include "setup/engine/zp_signature.h"

#include <atomic>

const char* const kZpUpdateServerHost = "updates.zplugins.net";
const char* const kZpUpdateWebSite = "www.zplugins.net";

namespace
{
// Atomic, so one thread may change it while another starts a download. A request reads it when it
// is set up; a later change affects the next request.
std::atomic<int32_t> gUpdateTimeoutMs{kZpUpdateTimeoutMs};
} // namespace

int32_t ZpGetUpdateTimeout()
{
    return gUpdateTimeoutMs.load();
}

void ZpSetUpdateTimeout(int32_t milliseconds)
{
    gUpdateTimeoutMs.store(milliseconds);
}

namespace {

// An RSA signature of up to 8192 bits.
constexpr int64_t kMaxSignatureBytes = 1024;

// Code 0 sets these errors apart from the HTTP and socket codes that ZpDownloadUpdatePackage
// replaces with its own message.
[[noreturn]] void updateError(const char* message)
{
    throw ZpException(ZpString(), ZpTranslate(ZpString(message)), 0);
}

} // namespace

ZpUpdateServer ZpGetUpdateServer(const ZpXmlItem& log)
{
    ZpUpdateServer server;
    const ZpString address = log.GetAttribute(ZpString("updateaddress"), ZpString());
    if (address.GetLength() > 0)
    {
        ZpString path;
        ZpSplitURL(address, server.host, path, server.port);
        // The path must end in "/?" because request texts are appended directly: "/up" becomes
        // "/up/?", giving "/up/?op=getindex", and an empty path becomes "/?".
        if (path.GetLength() == 0 || path.GetChar(path.GetLength() - 1) != u'/')
            path.AppendChar(u'/');
        path.AppendChar(u'?');
        server.prefix = path;
        return server;
    }
    ZpString id;
    try
    {
        id = log.GetRequiredAttribute(ZpString("id"));
    }
    catch (const ZpException&)
    {
        // Replaces the missing attribute's error with one that makes sense to the user.
        updateError("Sorry. This software does not support automatic updates.");
    }
    server.host = kZpUpdateServerHost;
    // The closing "&" joins the request text as further parameters: id "tool" gives
    // "/downloadupdate/?name=tool&op=getindex". Encoding keeps characters such as "&" in the id
    // from starting a parameter of their own.
    server.prefix = ZpFormat(ZpString("/downloadupdate/?name={0}&"), ZpURLEncode(id));
    return server;
}

ZpString ZpUpdateIndexRequest()
{
    return ZpString("op=getindex");
}

ZpString ZpUpdatePackageRequest(const ZpXmlItem& entry)
{
    ZpString name = entry.GetRequiredAttribute(ZpString("filename"));
    // Cuts at the last dot, so "fix.1.2.zip" asks for "fix.1.2"; a name without a dot is sent
    // whole.
    const int32_t dot = name.FindReverse(u'.');
    if (dot >= 0)
        name = name.Mid(0, dot);
    return ZpConcat("op=getupdate&updatename=", ZpURLEncode(name));
}

int32_t ZpUpdateRequestDeadline(int64_t maxBytes)
{
    const int64_t timeout = ZpGetUpdateTimeout();
    // With the default 30000 ms, 1 MiB gives 30000 * (4 + 4) = 240000 ms, and a body below 256 KiB
    // gets 120000 ms. The product is formed in 64 bits and capped, as a large package could exceed
    // the 32-bit result.
    const int64_t deadline = timeout * (4 + std::max<int64_t>(maxBytes, 0) / 262144);
    return int32_t(std::min<int64_t>(deadline, INT32_MAX));
}

int64_t ZpDownloadUpdateFile(const ZpUpdateServer& server, const ZpString& request, ZpStream& out,
                             int64_t maxBytes, const ZpUpdateProgress& progress)
{
    ZpHTTPStream http;
    http.SetTimeout(ZpGetUpdateTimeout());
    http.SetRequestTimeout(ZpUpdateRequestDeadline(maxBytes));
    http.SetCancelFlag(server.cancel);
    http.SetMaxBodySize(maxBytes);
    if (progress)
        progress(0, 0);
    try
    {
        http.PrepareGet(server.host, server.prefix.Concat(request), nullptr, server.port);
    }
    catch (const ZpException&)
    {
        // A cancel also surfaces as an exception here. It is passed on unchanged, so the user is
        // not told that the internet connection is missing.
        if (server.cancel != nullptr && server.cancel->load())
            throw;
        const ZpString message = ZpTranslate(ZpString("Could not connect to the update server. The computer "
                                                      "probably does not have internet access. Please check "))
                                     .Concat(ZpString(kZpUpdateWebSite))
                                     .Concat(ZpTranslate(ZpString(" for potential updates.")));
        throw ZpException(ZpString(), message, 0);
    }
    if (!http.SendRequest(kZpUpdateRedirects))
        updateError("Could not download a file from the update server.");
    const int64_t length = http.GetSize();
    // Refuses an oversized reply before anything is written to out. A reply that announces no
    // length is held to the limit by SetMaxBodySize instead.
    if (length > maxBytes)
        throw ZpException(ZpString(), ZpTranslate(ZpString("The reply of the update server is too large.")),
                          kZpErrorHTTP);
    uint8_t buffer[1024];
    int64_t received = 0;
    for (;;)
    {
        const int32_t n = http.Read(buffer, int32_t(sizeof(buffer)));
        if (n <= 0)
            break;
        out.Write(buffer, n);
        received += n;
        if (progress)
            progress(received, length);
    }
    return received;
}

ZpString ZpUpdatePublicKey(const ZpXmlItem& definition)
{
    ZpString key = definition.GetAttribute(ZpString("updatekey"), ZpString());
    // A key made up of blanks becomes empty, which ZpRequestUpdateIndex refuses before it contacts
    // the server.
    key.Trim();
    return key;
}

void ZpRequestUpdateIndex(const ZpUpdateServer& server, const ZpString& publicKey, ZpXmlItem& index)
{
    if (publicKey.IsEmpty())
        updateError("Updates cannot be verified: the installation has no publisher key.");
    ZpMemoryStream body;
    ZpDownloadUpdateFile(server, ZpUpdateIndexRequest(), body, kZpUpdateIndexMaxBytes, nullptr);
    ZpMemoryStream signature;
    try
    {
        ZpDownloadUpdateFile(server, ZpString("op=getindexsignature"), signature, kMaxSignatureBytes, nullptr);
    }
    catch (const ZpException&)
    {
        // Drops whatever part of the signature arrived, so that a failed download ends in the same
        // refusal as a wrong signature.
        signature.Clear();
    }
    const std::vector<uint8_t> signatureBytes(signature.GetData(), signature.GetData() + signature.GetSize());
    // Must come before parsing: the signature covers the bytes exactly as received, and no XML
    // from an unverified body should be interpreted.
    if (!ZpVerifyRsaSha256(publicKey, body.GetData(), size_t(body.GetSize()), signatureBytes))
        updateError("The update index is not signed by the publisher. Nothing has been installed.");
    // The download left the stream positioned at its end, where the parser would find nothing.
    body.Seek(0, 0);
    try
    {
        // A false result and a parser exception lead to the same message; the error thrown here is
        // itself caught below and raised again with the same text.
        if (!index.LoadFromStream(body))
            updateError("Could not connect the server. Please try again later.");
    }
    catch (const ZpException&)
    {
        updateError("Could not connect the server. Please try again later.");
    }
}

void ZpDownloadUpdatePackage(const ZpUpdateServer& server, const ZpXmlItem& entry, ZpMemoryStream& out,
                             const ZpUpdateProgress& progress)
{
    const int64_t size = entry.GetRequiredAttribute(ZpString("size")).ToInteger(10);
    // Stays -1 if the download fails, so a failure is not mistaken for an empty body when the
    // entry's size is 0.
    int64_t received = -1;
    try
    {
        received = ZpDownloadUpdateFile(server, ZpUpdatePackageRequest(entry), out, size < 0 ? 0 : size, progress);
    }
    catch (const ZpException& error)
    {
        // The HTTP client's body errors (cut short, beyond the cap) mean a damaged package; the
        // connection and status messages, and a cancel, stand as they are.
        if ((error.GetCode() != kZpErrorHTTP && error.GetCode() != kZpErrorSocket) ||
            (server.cancel != nullptr && server.cancel->load()))
            throw;
    }
    if (received != size)
        updateError("The update has not been downloaded correctly. Please try again.");
    const ZpString expected = entry.GetAttribute(ZpString("sha256"), ZpString());
    // A missing checksum is refused like a wrong one. The comparison ignores case, so the index
    // may write the hex digits either way.
    if (expected.IsEmpty() || ZpSha256Hex(out.GetData(), size_t(out.GetSize())).CompareNoCase(expected) != 0)
    {
        out.Clear();
        updateError("The update package does not match the publisher's signed index. Nothing has been installed.");
    }
}

bool ZpIsAddOnPackage(const ZpXmlItem& entry)
{
    // The value is narrowed to 32 bits before the test, so 4294967296 counts as 0, an update.
    // ZpApplyUpdatePackage asks this same function, which keeps selection and recording in
    // agreement.
    return int32_t(entry.GetAttribute(ZpString("package"), ZpString("0")).ToInteger(10)) != 0;
}

void ZpSelectUpdateEntries(const ZpXmlItem& index, ZpXmlItem& log, std::vector<ZpXmlItem*>& updates,
                           std::vector<ZpXmlItem*>& packages)
{
    ZpDateTime installed;
    const ZpString logTime = log.GetAttribute(ZpString("time"), ZpString());
    // A malformed log time throws here, whereas ZpApplyUpdatePackage falls back to an early date.
    if (logTime.GetLength() > 0)
        installed.Parse(logTime);
    ZpXmlItem::Iterator entries(&index, ZpString("update"));
    while (ZpXmlItem* entry = entries.Next())
    {
        const ZpString timeText = entry->GetRequiredAttribute(ZpString("time"));
        ZpDateTime time;
        // Parsed for add-ons as well, although they are matched by text, so a malformed time in
        // either kind ends the selection.
        time.Parse(timeText);
        if (ZpIsAddOnPackage(*entry))
        {
            bool installedAlready = false;
            ZpXmlItem::Iterator recorded(&log, ZpString("package"));
            while (ZpXmlItem* package = recorded.Next())
                if (package->GetRequiredAttribute(ZpString("time")).CompareNoCase(timeText) == 0)
                {
                    installedAlready = true;
                    break;
                }
            if (!installedAlready)
                packages.push_back(entry);
        }
        else if (time.ToMicroseconds() > installed.ToMicroseconds())
            updates.push_back(entry);
    }
}
