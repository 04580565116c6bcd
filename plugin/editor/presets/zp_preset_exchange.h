#pragma once
// The online preset exchange of one preset store and the note submission: blocking HTTP/1.0 posts
// to the maker's web server with short time-outs, an overall deadline and a cancel through the
// progress callback or a flag that another thread sets (the GUI thread, while the exchange runs on a
// worker). Everything received is bounded and checked before it touches a document.

#include "core/zp_datetime.h"
#include "core/zp_string.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_document.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct ZpPresetExchangeSettings
{
    // Set by another thread: the transfer under way ends within a tenth of a second and the run
    // ends as cancelled (nothing saved).
    const std::atomic<bool>* mCancel = nullptr;
    // The exchange is opt-in: nothing is sent while this is off. "Exchange now!" is the user's
    // explicit consent; the caller passes that as consent to ZpExchangePresetsOnline.
    bool mEnabled = false;
    // Connecting and every single read or write.
    int32_t mTimeoutMs = 5000;
    // One whole request, reply included.
    int32_t mDeadlineMs = 30000;
    // Reply body as received (hexadecimal text).
    int64_t mMaxReplyBytes = int64_t(8) << 20;
    int32_t mMaxReceivedPresets = 20000;
    // Nesting, node count and inflated size of the received document.
    ZpPresetLimits mLimits;
};

// Told about each stage of a run and, during transfers, every few kilobytes. Returning false
// cancels the run: nothing more is sent and nothing is saved.
class ZpPresetExchangeProgress
{
public:
    virtual ~ZpPresetExchangeProgress() = default;
    virtual bool Report(const ZpString& line, int32_t stage) = 0;
};

struct ZpPresetExchangeResult
{
    enum class Kind
    {
        kDone,
        kNotEnabled,   // opt-in off and no explicit consent: nothing was sent
        kDamagedFile,  // the presets file cannot be read: nothing was sent or written
        kCancelled,    // nothing was saved
    };
    Kind mKind = Kind::kDone;
    int32_t mAdded = 0;
};

// Runs one exchange for the store's file at path with the page at address. Server failures
// (unreachable, time-out, HTTP error, empty, undecodable or oversized replies, presets without
// "name", refused uploads) throw "Could not access the preset exchange server."; the local file
// then keeps its presets, with the attempt's "LastOnlineExchange" written except after a refused
// upload.
ZpPresetExchangeResult ZpExchangePresetsOnline(const ZpString& path, const ZpString& rootName,
                                               const ZpString& storeName, const ZpString& address,
                                               const ZpPresetExchangeSettings& settings, bool consent,
                                               ZpPresetExchangeProgress* progress);

// A download's body (hexadecimal text of zlib data or of plain XML, blanks around it ignored) as a
// document; null when it is empty, not hexadecimal or does not parse within the limits.
std::unique_ptr<ZpXmlItem> ZpDecodeExchangeReply(const std::string& body, const ZpPresetLimits& limits);

// Merges one folder level of a received document into a local folder (presets by name, ignoring
// case and accents; folders by "Name", recursively). The number of presets added.
int32_t ZpMergeExchangedPresets(ZpXmlItem& local, const ZpXmlItem& received, int32_t index);
// Sets "ExchangeIndex" on the presets of a folder tree (only where missing unless overwrite); the
// number set.
int32_t ZpMarkExchangeIndex(ZpXmlItem& folder, bool overwrite, const ZpString& index);

// Whether an exchange is due: the root's "LastOnlineExchange" lies more than days back from now.
// A value that does not parse (or lies in the future) is removed and the exchange is due.
bool ZpIsPresetExchangeDue(ZpXmlItem& root, int32_t days, const ZpDateTime& now);

// A server's text as it may be shown: control characters removed, at most maxLength characters.
ZpString ZpPlainServerText(const std::string& body, int32_t maxLength = 300);

struct ZpNoteSettings
{
    const std::atomic<bool>* mCancel = nullptr;
    int32_t mTimeoutMs = 5000;
    int32_t mDeadlineMs = 30000;
    int64_t mMaxReplyBytes = 64 * 1024;
    // The factor of the year in the check text; the receiving service uses the same.
    int32_t mCheckMultiplier = 1;
    // The user agreed to send the e-mail address and the author's details; without that, the
    // "email" field goes empty and the author lines are left out.
    bool mPersonalConfirmed = false;
};

// The author of a submitted preset (each field sent only when not empty).
struct ZpNoteAuthor
{
    ZpString mName;
    ZpString mEmail;
    ZpString mWeb;
    ZpString mNotes;
};
// Writes "Name", "Email", "WWW" and the notes as the element's text, each only when not empty.
void ZpStoreNoteAuthor(const ZpNoteAuthor& author, ZpXmlItem& element);

// The check text: the UTC year times the multiplier in 32-bit signed arithmetic, as decimal text.
ZpString ZpMakeSubmissionCheckText(int32_t multiplier, int32_t year);
// The product name followed by " (prog)", letters a to z raised.
ZpString ZpNoteSubject(const ZpString& productName);
// Posts "email", "text", "subject" and "hash" (MD5 of check text, subject and e-mail in UTF-8, upper-
// case hexadecimal) to the address. An empty note throws "You did not specify any note."; a reply
// body that is not empty, whatever the status, is thrown as plain capped text.
void ZpSubmitNote(const ZpString& address, const ZpString& subject, const ZpString& checkText,
                  const ZpString& text, const ZpString& email, const ZpNoteSettings& settings);
// The same with an attachment: "attachementname" and then "attachementhex" (hexadecimal text) or
// "attachement" follow the four fields when the name is not empty.
void ZpSubmitNoteWithAttachment(const ZpString& address, const ZpString& subject, const ZpString& checkText,
                                const ZpString& text, const ZpString& email, const ZpString& attachmentName,
                                const ZpString& attachment, bool hexadecimal, const ZpNoteSettings& settings);
// A preset document to the maker: "TESTING PRESET" and the author's lines as the message, the
// document as indented "utf-8" XML in upper-case hexadecimal as the attachment.
void ZpSubmitPreset(ZpXmlItem& document, const ZpString& address, const ZpString& subject,
                    const ZpString& checkText, const ZpString& attachmentName, const ZpNoteAuthor& author,
                    const ZpNoteSettings& settings);
