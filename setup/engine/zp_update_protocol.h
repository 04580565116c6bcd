#pragma once
// The update server's protocol: where the index and the packages are asked for, the download of a
// reply body (time-outs, redirect budget, size caps) and the choice of the index entries that an
// installation still lacks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

// The maker's update server and web site (used when the log names no "updateaddress").
extern const char* const kZpUpdateServerHost;
extern const char* const kZpUpdateWebSite;

// Connect and receive time-out of every request of the update roles (index, packages, mirrors and
// the uninstall note). Tests shorten it with ZpSetUpdateTimeout.
constexpr int32_t kZpUpdateTimeoutMs = 30000;
int32_t ZpGetUpdateTimeout();
void ZpSetUpdateTimeout(int32_t milliseconds);
constexpr int32_t kZpUpdateRedirects = 5;
constexpr int64_t kZpUpdateIndexMaxBytes = 1048576;

struct ZpUpdateServer
{
    ZpString host;
    // The start of every request path: a request is the prefix followed by its text.
    ZpString prefix;
    uint16_t port = 80;
    // Set by another thread (the window that closes): the request under way ends within a tenth
    // of a second with "The network request has been cancelled.".
    const std::atomic<bool>* cancel = nullptr;
};

// The longest time of one request for at most maxBytes: the time-out four times, and once more
// for every 256 KiB it may carry.
int32_t ZpUpdateRequestDeadline(int64_t maxBytes);

// From the log root: "updateaddress" (host, an optional ":port", then the path; "/" appended unless
// present, then "?"), else the maker's server with "/downloadupdate/?name=" + the encoded "id" + "&".
// A log with neither throws "Sorry. This software does not support automatic updates.".
ZpUpdateServer ZpGetUpdateServer(const ZpXmlItem& log);

// "op=getindex"; "op=getupdate&updatename=" + the entry's "filename" up to its last dot, encoded.
ZpString ZpUpdateIndexRequest();
ZpString ZpUpdatePackageRequest(const ZpXmlItem& entry);

// Called with the bytes received so far and the announced length (0 when none).
using ZpUpdateProgress = std::function<void(int64_t received, int64_t length)>;

// GETs prefix + request and writes the reply body to out. Every connect, send and receive waits at
// most 30 s, the whole request at most ZpUpdateRequestDeadline (maxBytes), however slowly the
// server sends; up to 5 redirects are followed; a body beyond maxBytes is refused. Throws the
// connection message, "Could not download a file from the update server." for a final status that
// is not 2xx, "The reply of the update server is too large." (HTTP code) for an announced length
// beyond maxBytes, and the HTTP client's errors for a broken or oversized body. Returns the body's size.
int64_t ZpDownloadUpdateFile(const ZpUpdateServer& server, const ZpString& request, ZpStream& out,
                             int64_t maxBytes, const ZpUpdateProgress& progress);

// The publisher's public key of a setup definition or log (attribute "updatekey": base64 of the
// DER SubjectPublicKeyInfo of an RSA key).
ZpString ZpUpdatePublicKey(const ZpXmlItem& definition);

// Downloads the index (at most 1 MiB) and its signature ("op=getindexsignature": the raw RSA-SHA256
// signature of the index bytes), verifies it with the key and parses the index. An empty key throws
// "Updates cannot be verified: the installation has no publisher key.", a missing or wrong signature
// "The update index is not signed by the publisher. Nothing has been installed.", a body that is
// not XML "Could not connect the server. Please try again later.".
void ZpRequestUpdateIndex(const ZpUpdateServer& server, const ZpString& publicKey, ZpXmlItem& index);

// Downloads the package of an entry of a verified index into out: the body may not exceed the
// entry's "size", and one that differs from it (cut short, too long) throws "The update has not
// been downloaded correctly. Please try again."; one whose SHA-256 is not the entry's "sha256"
// (or an entry without one) throws "The update package does not match the publisher's signed
// index. Nothing has been installed.". out holds nothing usable then.
void ZpDownloadUpdatePackage(const ZpUpdateServer& server, const ZpXmlItem& entry, ZpMemoryStream& out,
                             const ZpUpdateProgress& progress);

// An add-on package: any non-zero 32-bit "package" kind; 0 (the default) is an update.
bool ZpIsAddOnPackage(const ZpXmlItem& entry);

// The "update" children of the index (any letter case) that the installation lacks, in index
// order: updates later than the log's "time", add-on packages whose "time" no "package" child of
// the log carries (compared as text, any case). A malformed "time" throws.
void ZpSelectUpdateEntries(const ZpXmlItem& index, ZpXmlItem& log, std::vector<ZpXmlItem*>& updates,
                           std::vector<ZpXmlItem*>& packages);
