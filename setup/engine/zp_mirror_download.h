#pragma once
// The downloader's engine: asks every mirror of a "downloadinformation" element about the
// installer file, keeps the one that answered fastest, fetches the file in 64 KiB chunks that each
// carry their MD5 (continuing a partial file), repairs damaged 1 MiB ranges against the mirror's
// range digests, and accepts the file for running only when its SHA-256 is the definition's. Every
// request ends at its deadline or at the observer's cancel flag; the retries of one chunk end at
// the retry budget.

#include <atomic>
#include <cstdint>

#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

struct ZpMirror
{
    ZpString host;
    ZpString path;
    uint16_t port = 80;
    int64_t size = 0;
    // The mirror's MD5 of the whole file, used to find damaged ranges; empty when it gives none.
    ZpString md5;
    double seconds = 0;
};

// The window's side of a download; every call may be left as it is.
class ZpDownloadObserver
{
public:
    virtual ~ZpDownloadObserver() = default;
    // Text and bar of the progress window.
    virtual void Progress(const ZpString& text, int64_t minimum, int64_t maximum, int64_t value);
    // Asked between chunks, ranges and attempts: true stops the run (the partial file stays).
    virtual bool Cancelled();
    // A flag another thread sets to end the request under way at once (null: none).
    virtual const std::atomic<bool>* GetCancelFlag();
    // An existing file larger than the expected size: true downloads it again (default).
    virtual bool RestartCorrupt();
    // The whole file does not match the mirror's digest: true repairs it (default).
    virtual bool Repair();
};

constexpr int32_t kZpDownloadChunk = 65536;
constexpr int32_t kZpRepairRange = 1048576;
constexpr int32_t kZpDownloadAttempts = 100;
// The longest time the attempts for one chunk or range may take together, and the pause after a
// failed attempt. Tests shorten the budget.
constexpr int32_t kZpDownloadRetryBudgetMs = 120000;
constexpr int32_t kZpDownloadRetryPauseMs = 250;
int32_t ZpGetDownloadRetryBudget();
void ZpSetDownloadRetryBudget(int32_t milliseconds);

// The file's size as the definition gives it ("size", decimal), -1 when it gives none; a value that
// is not a non-negative number throws "The download definition's size is not valid.".
int64_t ZpDownloadDefinedSize(const ZpXmlItem& information);

// The definition's installer file name: the required "filename", which must be a plain file name
// ending in ".exe" or ".dat"; anything else throws "The download definition names no installer
// file.".
ZpString ZpDownloadFileName(const ZpXmlItem& information);

// The mirror that answered the information request fastest with a non-zero "size" (the first of
// equal times); unreachable mirrors, replies that are not XML and "size" 0 are skipped, and so is a
// mirror whose size is not the definition's when the definition gives one. Throws "No mirrors
// have been found. Please check your internet connection or try later." when none answers, and
// "Processing has been cancelled." when the observer's cancel flag ends the search.
ZpMirror ZpFindMirror(const ZpXmlItem& information, ZpDownloadObserver* observer = nullptr);

enum class ZpDownloadOutcome
{
    kComplete,
    kStopped,   // cancelled; the partial file stays for the next run
    kUnrepaired // the file does not match the mirror's digest and was not repaired
};

// Downloads the file of the definition from the mirror into target (continued from its size when
// it exists). 100 failed attempts for one chunk or range, or attempts beyond the retry budget,
// throw "Connection has been lost. Please check your internet connection or try later.".
ZpDownloadOutcome ZpDownloadFromMirror(const ZpXmlItem& information, const ZpMirror& mirror, const ZpString& target,
                                       ZpDownloadObserver& observer);

// True when the file may be run: its SHA-256 (hashed in blocks) equals the definition's "sha256"
// (which must be there), its size is the definition's "size" when there is one, and its name is
// the definition's installer file name.
bool ZpDownloadedFileVerified(const ZpXmlItem& information, const ZpString& target);

// What a verified download starts: an ".exe" as a program, a ".dat" as the payload of the
// installation wizard, that very file (not another "setup.dat" that may lie beside it). A file
// that is not verified throws "The downloaded file could not be verified and is not started.".
struct ZpDownloadLaunch
{
    bool program = false;
    ZpString path;
};
ZpDownloadLaunch ZpDownloadedLaunch(const ZpXmlItem& information, const ZpString& target);
