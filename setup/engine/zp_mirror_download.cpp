#include "setup/engine/zp_mirror_download.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "io/zp_http_stream.h"
#include "io/zp_md5_stream.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_signature.h"
#include "setup/engine/zp_update_protocol.h"

void ZpDownloadObserver::Progress(const ZpString&, int64_t, int64_t, int64_t)
{
}

bool ZpDownloadObserver::Cancelled()
{
    return false;
}

bool ZpDownloadObserver::RestartCorrupt()
{
    return true;
}

bool ZpDownloadObserver::Repair()
{
    return true;
}

namespace
{

[[noreturn]] void Fail(const char* message)
{
    throw ZpException(ZpString(), ZpTranslate(ZpString(message)), 0);
}

// A reply larger than this is no answer of the protocol (a chunk and its digest, an information
// document, a digest line).
constexpr int64_t kMaxReply = kZpDownloadChunk + 4096;

// One GET to the mirror with the fields; the body when the final status is 2xx.
bool Request(const ZpMirror& mirror, const ZpAttributeList& fields, ZpMemoryStream& body)
{
    ZpHTTPStream http;
    http.SetTimeout(ZpGetUpdateTimeout());
    http.SetMaxBodySize(kMaxReply);
    http.PrepareGet(mirror.host, mirror.path, &fields, mirror.port);
    if (!http.SendRequest(kZpUpdateRedirects))
        return false;
    uint8_t buffer[4096];
    int32_t n;
    while ((n = http.Read(buffer, int32_t(sizeof(buffer)))) > 0)
        body.Write(buffer, n);
    return true;
}

ZpString Md5Hex(const uint8_t* data, int64_t size)
{
    ZpMD5Stream md5;
    if (size > 0)
        md5.Write(data, int32_t(size));
    md5.Finish();
    return md5.GetDigestHex();
}

ZpAttributeList Fields(const ZpString& fileName, int64_t start, int64_t size, const char* extra)
{
    ZpAttributeList fields;
    fields.Add(new ZpAttribute{ZpString("filename"), fileName});
    if (start >= 0)
    {
        fields.Add(new ZpAttribute{ZpString("start"), ZpString::FromInteger(start)});
        fields.Add(new ZpAttribute{ZpString("size"), ZpString::FromInteger(size)});
    }
    if (extra != nullptr)
        fields.Add(new ZpAttribute{ZpString(extra), ZpString("gethash")});
    return fields;
}

// A chunk or fix reply: data then the 32 hexadecimal digits of its MD5. Up to 100 attempts; the
// verified data, at most size bytes.
std::vector<uint8_t> FetchRange(const ZpMirror& mirror, const ZpString& fileName, int64_t start, int64_t size,
                                const char* extra)
{
    const ZpAttributeList fields = Fields(fileName, start, size, extra);
    for (int32_t attempt = 0; attempt < kZpDownloadAttempts; ++attempt)
    {
        try
        {
            ZpMemoryStream body;
            if (!Request(mirror, fields, body) || body.GetSize() <= 32 || body.GetSize() - 32 > size)
                continue;
            const int64_t count = body.GetSize() - 32;
            const uint8_t* data = body.GetData();
            const ZpString digest = ZpString::FromUTF8(std::string(reinterpret_cast<const char*>(data + count), 32));
            if (Md5Hex(data, count).CompareNoCase(digest) == 0)
                return std::vector<uint8_t>(data, data + count);
        }
        catch (const ZpException&)
        {
        }
    }
    Fail("Connection has been lost. Please check your internet connection or try later.");
}

// The mirror's digest of a range equals the local one; false also when no attempt got an answer.
bool RangeMatches(const ZpMirror& mirror, const ZpString& fileName, int64_t start, int64_t size,
                  const ZpString& local)
{
    const ZpAttributeList fields = Fields(fileName, start, size, "cmd");
    for (int32_t attempt = 0; attempt < kZpDownloadAttempts; ++attempt)
    {
        try
        {
            ZpMemoryStream body;
            if (!Request(mirror, fields, body))
                continue;
            std::string line(reinterpret_cast<const char*>(body.GetData()), size_t(body.GetSize()));
            line = line.substr(0, line.find_first_of("\r\n"));
            if (int32_t(line.size()) == local.GetLength())
                return ZpString::FromUTF8(line).CompareNoCase(local) == 0;
        }
        catch (const ZpException&)
        {
        }
    }
    return false;
}

int64_t ReadAt(ZpStream& file, int64_t start, std::vector<uint8_t>& data, int64_t count)
{
    data.resize(size_t(count));
    file.Seek(start, kZpSeekBegin);
    int64_t got = 0;
    while (got < count)
    {
        const int32_t n = file.Read(data.data() + got, int32_t(count - got));
        if (n <= 0)
            break;
        got += n;
    }
    data.resize(size_t(got));
    return got;
}

void WriteAt(ZpStream& file, int64_t start, const std::vector<uint8_t>& data)
{
    file.Seek(start, kZpSeekBegin);
    file.Write(data.data(), int32_t(data.size()));
    file.Flush();
}

ZpString WholeMd5(ZpStream& file, int64_t size)
{
    ZpMD5Stream md5;
    std::vector<uint8_t> block;
    for (int64_t position = 0; position < size;)
    {
        const int64_t n = ReadAt(file, position, block, std::min<int64_t>(kZpRepairRange, size - position));
        if (n <= 0)
            break;
        md5.Write(block.data(), int32_t(n));
        position += n;
    }
    md5.Finish();
    return md5.GetDigestHex();
}

} // namespace

ZpString ZpDownloadFileName(const ZpXmlItem& information)
{
    const ZpString name = information.GetAttribute(ZpString("filename"), ZpString());
    const ZpString extension = ZpGetFileExtension(name);
    if (!ZpIsSafeRelativeName(name) || name.Find(u'/') >= 0 || name.Find(u'\\') >= 0 ||
        (extension.CompareNoCase(ZpString("exe")) != 0 && extension.CompareNoCase(ZpString("dat")) != 0))
        Fail("The download definition names no installer file.");
    return name;
}

ZpMirror ZpFindMirror(const ZpXmlItem& information)
{
    const ZpString fileName = ZpDownloadFileName(information);
    ZpMirror best;
    bool found = false;
    ZpXmlItem::Iterator mirrors(&information, ZpString("mirror"));
    while (ZpXmlItem* item = mirrors.Next())
    {
        ZpMirror mirror;
        ZpSplitURL(item->GetValue(), mirror.host, mirror.path, mirror.port);
        const auto begin = std::chrono::steady_clock::now();
        try
        {
            ZpMemoryStream body;
            if (!Request(mirror, Fields(fileName, -1, 0, nullptr), body))
                continue;
            body.Seek(0, kZpSeekBegin);
            ZpXmlItem reply;
            if (!reply.LoadFromStream(body))
                continue;
            mirror.size = reply.GetRequiredAttribute(ZpString("size")).ToInteger(10);
            mirror.md5 = reply.GetAttribute(ZpString("md5"), ZpString());
        }
        catch (const ZpException&)
        {
            continue;
        }
        if (mirror.size <= 0)
            continue;
        mirror.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!found || mirror.seconds < best.seconds)
        {
            best = mirror;
            found = true;
        }
    }
    if (!found)
        Fail("No mirrors have been found. Please check your internet connection or try later.");
    return best;
}

ZpDownloadOutcome ZpDownloadFromMirror(const ZpXmlItem& information, const ZpMirror& mirror, const ZpString& target,
                                       ZpDownloadObserver& observer)
{
    const ZpString fileName = ZpDownloadFileName(information);
    // Continued from the end of a partial file; the file on disk always ends at a verified chunk.
    int64_t position = 0;
    if (ZpPathExists(target))
    {
        ZpStdFileStream existing(target, ZpStdFileStream::kRead);
        position = existing.GetSize();
    }
    if (position > mirror.size && observer.RestartCorrupt())
        position = 0;
    ZpStdFileStream file(target, position > 0 ? uint8_t(ZpStdFileStream::kRead | ZpStdFileStream::kWrite)
                                              : uint8_t(ZpStdFileStream::kRead | ZpStdFileStream::kWrite |
                                                        ZpStdFileStream::kCreate));
    const int64_t resume = position;
    while (position < mirror.size)
    {
        observer.Progress(ZpTranslate(ZpString("Downloading...")), resume, mirror.size, position);
        if (observer.Cancelled())
            return ZpDownloadOutcome::kStopped;
        const int64_t size = std::min<int64_t>(kZpDownloadChunk, mirror.size - position);
        const std::vector<uint8_t> data = FetchRange(mirror, fileName, position, size, nullptr);
        WriteAt(file, position, data);
        position += int64_t(data.size());
    }
    if (mirror.md5.IsEmpty())
        return ZpDownloadOutcome::kComplete;
    while (WholeMd5(file, mirror.size).CompareNoCase(mirror.md5) != 0)
    {
        if (!observer.Repair())
            return ZpDownloadOutcome::kUnrepaired;
        std::vector<uint8_t> local;
        for (position = 0; position < mirror.size;)
        {
            observer.Progress(ZpTranslate(ZpString("Repairing...")), 0, mirror.size, position);
            if (observer.Cancelled())
                return ZpDownloadOutcome::kStopped;
            const int64_t range = std::min<int64_t>(kZpRepairRange, mirror.size - position);
            const int64_t n = ReadAt(file, position, local, range);
            const ZpString digest = Md5Hex(local.data(), n);
            if (n == range && RangeMatches(mirror, fileName, position, range, digest))
            {
                position += range;
                continue;
            }
            // Fetched again in chunks, as a chunk reply carries at most one chunk.
            for (int64_t end = position + range; position < end;)
            {
                const int64_t size = std::min<int64_t>(kZpDownloadChunk, end - position);
                const std::vector<uint8_t> data = FetchRange(mirror, fileName, position, size, "xxx");
                WriteAt(file, position, data);
                position += int64_t(data.size());
            }
        }
    }
    return ZpDownloadOutcome::kComplete;
}

bool ZpDownloadedFileVerified(const ZpXmlItem& information, const ZpString& target)
{
    const ZpString expected = information.GetAttribute(ZpString("sha256"), ZpString());
    if (expected.IsEmpty() || ZpGetFileName(target).CompareNoCase(ZpDownloadFileName(information)) != 0)
        return false;
    ZpStdFileStream file(target, ZpStdFileStream::kRead);
    std::vector<uint8_t> data;
    ReadAt(file, 0, data, file.GetSize());
    return ZpSha256Hex(data.data(), data.size()).CompareNoCase(expected) == 0;
}

ZpDownloadLaunch ZpDownloadedLaunch(const ZpXmlItem& information, const ZpString& target)
{
    if (!ZpDownloadedFileVerified(information, target))
        Fail("The downloaded file could not be verified and is not started.");
    ZpDownloadLaunch launch;
    launch.program = ZpGetFileExtension(target).CompareNoCase(ZpString("dat")) != 0;
    launch.path = target;
    return launch;
}
