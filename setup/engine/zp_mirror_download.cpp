#include "setup/engine/zp_mirror_download.h"

#include <algorithm>
#include <chrono>
#include <thread>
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

const std::atomic<bool>* ZpDownloadObserver::GetCancelFlag()
{
    return nullptr;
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

std::atomic<int32_t> gRetryBudgetMs{kZpDownloadRetryBudgetMs};

[[noreturn]] void Fail(const char* message)
{
    throw ZpException(ZpString(), ZpTranslate(ZpString(message)), 0);
}

// The run was cancelled: it ends as stopped.
struct Stopped
{
};

bool CancelRequested(ZpDownloadObserver& observer)
{
    const std::atomic<bool>* flag = observer.GetCancelFlag();
    return (flag != nullptr && flag->load()) || observer.Cancelled();
}

// The attempts of one chunk or range: at most 100, within the retry budget, a pause after a failed
// request (not after a wrong digest, which is asked again at once); a cancel between them stops
// the run.
class Attempts
{
public:
    explicit Attempts(ZpDownloadObserver& observer)
        : mObserver(observer),
          mEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(ZpGetDownloadRetryBudget()))
    {
    }
    // Before each attempt: false when no attempt is left.
    bool Next()
    {
        if (CancelRequested(mObserver))
            throw Stopped();
        if (mPause)
        {
            mPause = false;
            // The pause, cut into slices so that a cancel is seen meanwhile.
            const auto resume = std::chrono::steady_clock::now() + std::chrono::milliseconds(kZpDownloadRetryPauseMs);
            while (std::chrono::steady_clock::now() < resume)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (CancelRequested(mObserver))
                    throw Stopped();
            }
        }
        return mCount++ < kZpDownloadAttempts && std::chrono::steady_clock::now() < mEnd;
    }

    // The request of this attempt failed: the next one waits a little.
    void RequestFailed() { mPause = true; }

private:
    ZpDownloadObserver& mObserver;
    std::chrono::steady_clock::time_point mEnd;
    int32_t mCount = 0;
    bool mPause = false;
};

// A reply larger than this is no answer of the protocol (a chunk and its digest, an information
// document, a digest line).
constexpr int64_t kMaxReply = kZpDownloadChunk + 4096;

// One GET to the mirror with the fields; the body when the final status is 2xx. The request ends at
// twice the time-out however slowly the mirror sends, and at once on the cancel flag.
bool Request(const ZpMirror& mirror, const ZpAttributeList& fields, ZpMemoryStream& body,
             const std::atomic<bool>* cancel)
{
    ZpHTTPStream http;
    http.SetTimeout(ZpGetUpdateTimeout());
    http.SetRequestTimeout(2 * ZpGetUpdateTimeout());
    http.SetCancelFlag(cancel);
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
                                const char* extra, ZpDownloadObserver& observer)
{
    const ZpAttributeList fields = Fields(fileName, start, size, extra);
    Attempts attempts(observer);
    while (attempts.Next())
    {
        try
        {
            ZpMemoryStream body;
            if (!Request(mirror, fields, body, observer.GetCancelFlag()))
            {
                attempts.RequestFailed();
                continue;
            }
            if (body.GetSize() <= 32 || body.GetSize() - 32 > size)
                continue;
            const int64_t count = body.GetSize() - 32;
            const uint8_t* data = body.GetData();
            const ZpString digest = ZpString::FromUTF8(std::string(reinterpret_cast<const char*>(data + count), 32));
            if (Md5Hex(data, count).CompareNoCase(digest) == 0)
                return std::vector<uint8_t>(data, data + count);
        }
        catch (const ZpException&)
        {
            attempts.RequestFailed();
        }
    }
    Fail("Connection has been lost. Please check your internet connection or try later.");
}

// The mirror's digest of a range equals the local one; false also when no attempt got an answer.
bool RangeMatches(const ZpMirror& mirror, const ZpString& fileName, int64_t start, int64_t size,
                  const ZpString& local, ZpDownloadObserver& observer)
{
    const ZpAttributeList fields = Fields(fileName, start, size, "cmd");
    Attempts attempts(observer);
    while (attempts.Next())
    {
        try
        {
            ZpMemoryStream body;
            if (!Request(mirror, fields, body, observer.GetCancelFlag()))
            {
                attempts.RequestFailed();
                continue;
            }
            std::string line(reinterpret_cast<const char*>(body.GetData()), size_t(body.GetSize()));
            line = line.substr(0, line.find_first_of("\r\n"));
            if (int32_t(line.size()) == local.GetLength())
                return ZpString::FromUTF8(line).CompareNoCase(local) == 0;
        }
        catch (const ZpException&)
        {
            attempts.RequestFailed();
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

int32_t ZpGetDownloadRetryBudget()
{
    return gRetryBudgetMs.load();
}

void ZpSetDownloadRetryBudget(int32_t milliseconds)
{
    gRetryBudgetMs.store(milliseconds);
}

int64_t ZpDownloadDefinedSize(const ZpXmlItem& information)
{
    // An absent "size" reads as the empty text.
    const ZpString text = information.GetAttribute(ZpString("size"), ZpString());
    if (text.IsEmpty())
        return -1;
    int32_t used = 0;
    const int64_t size = text.ToInteger(10, &used);
    if (used == 0 || used != text.GetLength() || size < 0)
        Fail("The download definition's size is not valid.");
    return size;
}

ZpMirror ZpFindMirror(const ZpXmlItem& information, ZpDownloadObserver* observer)
{
    const ZpString fileName = ZpDownloadFileName(information);
    const int64_t defined = ZpDownloadDefinedSize(information);
    const std::atomic<bool>* cancel = observer != nullptr ? observer->GetCancelFlag() : nullptr;
    ZpMirror best;
    bool found = false;
    ZpXmlItem::Iterator mirrors(&information, ZpString("mirror"));
    while (ZpXmlItem* item = mirrors.Next())
    {
        ZpMirror mirror;
        ZpSplitURL(item->GetValue(), mirror.host, mirror.path, mirror.port);
        if (observer != nullptr && CancelRequested(*observer))
            Fail("Processing has been cancelled.");
        const auto begin = std::chrono::steady_clock::now();
        try
        {
            ZpMemoryStream body;
            if (!Request(mirror, Fields(fileName, -1, 0, nullptr), body, cancel))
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
        // A mirror that has another file than the definition names is not used.
        if (mirror.size <= 0 || (defined >= 0 && mirror.size != defined))
            continue;
        mirror.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!found || mirror.seconds < best.seconds)
        {
            best = mirror;
            found = true;
        }
    }
    if (observer != nullptr && CancelRequested(*observer))
        Fail("Processing has been cancelled.");
    if (!found)
        Fail("No mirrors have been found. Please check your internet connection or try later.");
    return best;
}

namespace
{

ZpDownloadOutcome Download(const ZpXmlItem& information, const ZpMirror& mirror, const ZpString& target,
                           ZpDownloadObserver& observer)
{
    const ZpString fileName = ZpDownloadFileName(information);
    // The definition's size, not the mirror's claim, when the definition gives one.
    const int64_t defined = ZpDownloadDefinedSize(information);
    const int64_t expected = defined >= 0 ? defined : mirror.size;
    // Continued from the end of a partial file; the file on disk always ends at a verified chunk.
    int64_t position = 0;
    if (ZpPathExists(target))
    {
        ZpStdFileStream existing(target, ZpStdFileStream::kRead);
        position = existing.GetSize();
    }
    if (position > expected && observer.RestartCorrupt())
        position = 0;
    ZpStdFileStream file(target, position > 0 ? uint8_t(ZpStdFileStream::kRead | ZpStdFileStream::kWrite)
                                              : uint8_t(ZpStdFileStream::kRead | ZpStdFileStream::kWrite |
                                                        ZpStdFileStream::kCreate));
    const int64_t resume = position;
    while (position < expected)
    {
        observer.Progress(ZpTranslate(ZpString("Downloading...")), resume, expected, position);
        if (CancelRequested(observer))
            return ZpDownloadOutcome::kStopped;
        const int64_t size = std::min<int64_t>(kZpDownloadChunk, expected - position);
        const std::vector<uint8_t> data = FetchRange(mirror, fileName, position, size, nullptr, observer);
        WriteAt(file, position, data);
        position += int64_t(data.size());
    }
    if (mirror.md5.IsEmpty())
        return ZpDownloadOutcome::kComplete;
    while (WholeMd5(file, expected).CompareNoCase(mirror.md5) != 0)
    {
        if (!observer.Repair())
            return ZpDownloadOutcome::kUnrepaired;
        std::vector<uint8_t> local;
        for (position = 0; position < expected;)
        {
            observer.Progress(ZpTranslate(ZpString("Repairing...")), 0, expected, position);
            if (CancelRequested(observer))
                return ZpDownloadOutcome::kStopped;
            const int64_t range = std::min<int64_t>(kZpRepairRange, expected - position);
            const int64_t n = ReadAt(file, position, local, range);
            const ZpString digest = Md5Hex(local.data(), n);
            if (n == range && RangeMatches(mirror, fileName, position, range, digest, observer))
            {
                position += range;
                continue;
            }
            // Fetched again in chunks, as a chunk reply carries at most one chunk.
            for (int64_t end = position + range; position < end;)
            {
                const int64_t size = std::min<int64_t>(kZpDownloadChunk, end - position);
                const std::vector<uint8_t> data = FetchRange(mirror, fileName, position, size, "xxx", observer);
                WriteAt(file, position, data);
                position += int64_t(data.size());
            }
        }
    }
    return ZpDownloadOutcome::kComplete;
}

} // namespace

ZpDownloadOutcome ZpDownloadFromMirror(const ZpXmlItem& information, const ZpMirror& mirror, const ZpString& target,
                                       ZpDownloadObserver& observer)
{
    try
    {
        return Download(information, mirror, target, observer);
    }
    catch (const Stopped&)
    {
        return ZpDownloadOutcome::kStopped;
    }
}

bool ZpDownloadedFileVerified(const ZpXmlItem& information, const ZpString& target)
{
    const ZpString expected = information.GetAttribute(ZpString("sha256"), ZpString());
    if (expected.IsEmpty() || ZpGetFileName(target).CompareNoCase(ZpDownloadFileName(information)) != 0)
        return false;
    ZpStdFileStream file(target, ZpStdFileStream::kRead);
    const int64_t defined = ZpDownloadDefinedSize(information);
    if (defined >= 0 && file.GetSize() != defined)
        return false;
    ZpSha256 hash;
    std::vector<uint8_t> block;
    for (int64_t position = 0;;)
    {
        const int64_t n = ReadAt(file, position, block, kZpRepairRange);
        if (n <= 0)
            break;
        hash.Update(block.data(), size_t(n));
        position += n;
    }
    return hash.FinishHex().CompareNoCase(expected) == 0;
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
