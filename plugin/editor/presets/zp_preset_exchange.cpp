/*
 * Exchanges the presets of a local file with a server over HTTP and sends notes, with or without
 * an attachment, as form posts. Both jobs go through Post, which turns transport and status
 * failures into ZpException and a requested stop into Cancelled. An exchange downloads a
 * compressed hexadecimal document, screens it, merges it into a fresh reading of the file, uploads
 * presets without an "ExchangeIndex" and saves last. That attribute ties the steps together: on
 * the root it separates new presets from those seen before, on a preset it prevents another
 * upload.
 */
#include "plugin/editor/presets/zp_preset_exchange.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "io/zp_http_stream.h"
#include "io/zp_md5_stream.h"
#include "io/zp_stream.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{

// Deliberately unrelated to ZpException: the handlers that turn a ZpException into a server error
// or a null document let it pass, so a cancel reaches the public function and is not mistaken for
// a failed transfer.
struct Cancelled
{
};

[[noreturn]] void ThrowServerError()
{
    throw ZpException(ZpTranslate("Could not access the preset exchange server."), kZpErrorGeneral);
}

// What one request needs besides address and fields. It is filled by position in brace
// initialisers, so the order of the fields matters. The pointers are borrowed and may be null,
// which means no cancel flag or no progress reports.
struct Transfer
{
    const std::atomic<bool>* mCancel;
    int32_t mTimeoutMs;
    int32_t mDeadlineMs;
    int64_t mMaxReplyBytes;
    ZpPresetExchangeProgress* mProgress;
    // Text and stage are passed to the callback before each read. The exchange changes them
    // between its steps, so the same object serves download and upload.
    ZpString mLine;
    int32_t mStage;
};

bool CancelRequested(const Transfer& transfer)
{
    return transfer.mCancel != nullptr && transfer.mCancel->load();
}

// The reply body, within the size limit; a progress callback asking to stop throws Cancelled.
std::string ReadBody(ZpHTTPStream& http, const Transfer& transfer)
{
    std::string body;
    char buffer[16384];
    for (;;)
    {
        // Asked before each read, the first included, so a stop takes effect even if the reply
        // turns out to be empty.
        if (transfer.mProgress != nullptr && !transfer.mProgress->Report(transfer.mLine, transfer.mStage))
            throw Cancelled();
        const int32_t n = http.Read(buffer, int32_t(sizeof(buffer)));
        if (n <= 0)
            break;
        body.append(buffer, size_t(n));
        // Checked after appending, so the body can exceed the limit by at most one buffer of 16384
        // bytes before the read is abandoned.
        if (int64_t(body.size()) > transfer.mMaxReplyBytes)
            throw ZpException("The server's answer is too large.", kZpErrorGeneral);
    }
    return body;
}

// Posts the form and returns the reply body. Throws ZpException for every transport failure and
// for a status other than 2xx (with the server's own text when its answer has one), Cancelled when
// the progress or the cancel flag asks to stop. The whole request, every byte of the reply
// included, ends at the deadline.
std::string Post(const ZpString& address, const ZpAttributeList& fields, const Transfer& transfer)
{
    try
    {
        ZpString host;
        ZpString path;
        uint16_t port = 80;
        ZpSplitURL(address, host, path, port);
        ZpHTTPStream http;
        http.SetTimeout(transfer.mTimeoutMs);
        http.SetRequestTimeout(transfer.mDeadlineMs);
        http.SetCancelFlag(transfer.mCancel);
        http.SetMaxBodySize(transfer.mMaxReplyBytes);
        http.PreparePost(host, path, &fields, port);
        if (!http.SendRequest(0))
        {
            // The answer to a refused request is read only to get a message. If reading it fails,
            // the message stays empty and the status number is used, for example "HTTP status
            // 404".
            ZpString message;
            try
            {
                message = ZpPlainServerText(ReadBody(http, transfer));
            }
            catch (const ZpException&)
            {
                // The status alone, then.
            }
            if (message.IsEmpty())
                message = ZpString("HTTP status ").Concat(ZpString::FromInteger(http.GetStatus()));
            throw ZpException(message, kZpErrorGeneral);
        }
        const std::string body = ReadBody(http, transfer);
        // A body shorter than announced is a broken transfer.
        if (http.HasHeader("Content-Length") && int64_t(body.size()) != http.GetSize())
            throw ZpException("The server's answer is incomplete.", kZpErrorGeneral);
        return body;
    }
    catch (const ZpException&)
    {
        // With the flag set, a ZpException from the stream counts as the result of the cancel,
        // whatever its text. Without this test the user would see a network error after
        // cancelling.
        if (CancelRequested(transfer))
            throw Cancelled();
        throw;
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// Blanks around the digits are ignored. Empty text, an odd number of digits, a character that is
// not hexadecimal, data that does not load and a root without a name all give null, so the caller
// has a single failure to handle.
std::unique_ptr<ZpXmlItem> ZpDecodeExchangeReply(const std::string& body, const ZpPresetLimits& limits)
{
    size_t begin = 0;
    size_t end = body.size();
    // The cast to uint8_t keeps bytes from 0x80 up from comparing as negative, which would trim
    // them as blanks where char is signed.
    while (begin < end && uint8_t(body[begin]) <= ' ')
        ++begin;
    while (end > begin && uint8_t(body[end - 1]) <= ' ')
        --end;
    if (end == begin || (end - begin) % 2 != 0)
        return nullptr;
    std::vector<uint8_t> bytes((end - begin) / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const int high = HexValue(body[begin + 2 * i]);
        const int low = HexValue(body[begin + 2 * i + 1]);
        if (high < 0 || low < 0)
            return nullptr;
        // Two digits make one byte, the high one first: "4F" gives 4 * 16 + 15 = 79.
        bytes[i] = uint8_t(high * 16 + low);
    }
    ZpMemoryStream stream;
    stream.Write(bytes.data(), int32_t(bytes.size()));
    stream.Seek(0, kZpSeekBegin);
    ZpXmlLoadLimits xml = limits.mXml;
    // The stricter of the two limits applies, because the compressed data may unpack to far more
    // than the size of the reply.
    xml.mMaxBytes = std::min(xml.mMaxBytes, limits.mMaxInflatedSize);
    auto received = std::make_unique<ZpXmlItem>();
    try
    {
        received->LoadCompressed(stream, xml);
    }
    catch (const ZpException&)
    {
        return nullptr;
    }
    if (received->GetName().IsEmpty())
        return nullptr;
    return received;
}

namespace
{

// "ExchangeIndex" as a number in 0 .. INT32_MAX - 1 (so that one more still fits), else fallback.
int32_t ReadExchangeIndex(const ZpXmlItem& item, int32_t fallback)
{
    const ZpString text = item.GetAttribute("ExchangeIndex", ZpString());
    if (text.IsEmpty())
        return fallback;
    int32_t used = 0;
    // The whole text must be consumed, so "12a" gives the fallback and not 12.
    const int64_t value = text.ToInteger(10, &used);
    if (used != text.GetLength() || value < 0 || value > int64_t(INT32_MAX) - 1)
        return fallback;
    return int32_t(value);
}

// Ignores case and looks at the first six characters only: "Preset 3", the form
// ZpCreateNamedPreset proposes, matches, and so does "presets for brass".
bool BeginsWithPreset(const ZpString& name)
{
    return name.GetLength() >= 6 && name.CompareNoCase(0, "Preset", 0, 6) == 0;
}

// Every element below root, depth first.
std::vector<ZpXmlItem*> AllBelow(ZpXmlItem& root)
{
    // The pointers are collected before the caller touches the tree, so removing items does not
    // disturb a running walk.
    std::vector<ZpXmlItem*> all;
    ZpXmlItem::TreeIterator walk(&root);
    while (ZpXmlItem* item = walk.Next())
        all.push_back(item);
    return all;
}

ZpString Now()
{
    return ZpDateTime::Now().ToString();
}

} // namespace

// Sets the index on the presets of the folder and of all folders below it, and returns how many
// were set. Without overwrite, a preset that has the attribute keeps its value and is not counted.
// An explicit stack replaces recursion, so deep nesting costs no call stack.
int32_t ZpMarkExchangeIndex(ZpXmlItem& folder, bool overwrite, const ZpString& index)
{
    int32_t count = 0;
    std::vector<ZpXmlItem*> folders{&folder};
    while (!folders.empty())
    {
        ZpXmlItem* current = folders.back();
        folders.pop_back();
        std::vector<ZpXmlItem*> inner;
        for (int32_t i = 0; i < current->GetSubItemCount(); ++i)
        {
            ZpXmlItem* child = current->GetSubItem(i);
            if (ZpIsPresetElement(*child))
            {
                if (overwrite || !child->HasAttribute("ExchangeIndex"))
                {
                    child->SetAttribute("ExchangeIndex", index);
                    ++count;
                }
            }
            else if (ZpIsFolderElement(*child))
                inner.push_back(child);
        }
        // Pushed in reverse so that the first subfolder is popped next: with A and B inside, B is
        // pushed before A, and A with its content is finished before B.
        folders.insert(folders.end(), inner.rbegin(), inner.rend());
    }
    return count;
}

// Adds to local what it lacks, and returns the number of presets added. Names decide, ignoring
// case: a local preset with the same name stays untouched, and folders with the same name are
// merged level by level.
int32_t ZpMergeExchangedPresets(ZpXmlItem& local, const ZpXmlItem& received, int32_t index)
{
    // Recursion follows received folders only, whose nesting the received document's check bounds.
    std::vector<ZpString> names;
    // Collected before anything is added, so received items are compared with what the folder held
    // at the start, not with each other.
    std::vector<ZpXmlItem*> folders;
    for (int32_t i = 0; i < local.GetSubItemCount(); ++i)
    {
        ZpXmlItem* child = local.GetSubItem(i);
        if (ZpIsPresetElement(*child) && child->HasAttribute("name"))
            names.push_back(child->GetAttribute("name", ZpString()));
        else if (ZpIsFolderElement(*child))
            folders.push_back(child);
    }
    const ZpString indexText = ZpString::FromInteger(index);
    int32_t count = 0;
    for (int32_t i = 0; i < received.GetSubItemCount(); ++i)
    {
        const ZpXmlItem* preset = received.GetSubItem(i);
        if (!ZpIsPresetElement(*preset))
            continue;
        const ZpString name = preset->GetAttribute("name", ZpString());
        bool known = false;
        for (const ZpString& have : names)
            known = known || have.CompareNoCase(name) == 0;
        if (known)
            continue;
        ZpXmlItem* added = local.AddSubItem("preset");
        added->CopyFrom(*preset);
        // Set after CopyFrom, so that the index of this exchange replaces the one the preset
        // arrived with.
        added->SetAttribute("ExchangeIndex", indexText);
        ++count;
    }
    for (int32_t i = 0; i < received.GetSubItemCount(); ++i)
    {
        const ZpXmlItem* folder = received.GetSubItem(i);
        if (!ZpIsFolderElement(*folder))
            continue;
        const ZpString name = folder->GetAttribute("Name", ZpString());
        ZpXmlItem* match = nullptr;
        // The first local folder with the name wins; later ones with the same name are left alone.
        for (ZpXmlItem* have : folders)
            if (match == nullptr && have->GetAttribute("Name", ZpString()).CompareNoCase(name) == 0)
                match = have;
        if (match != nullptr)
        {
            count += ZpMergeExchangedPresets(*match, *folder, index);
            continue;
        }
        // With no counterpart here, the folder is taken whole. Marking with overwrite gives every
        // preset inside the new index, and the number marked is the number added.
        ZpXmlItem* copy = local.AddSubItem("Directory");
        copy->CopyFrom(*folder);
        count += ZpMarkExchangeIndex(*copy, true, indexText);
    }
    return count;
}

// True when there is no usable time of a last exchange or when it is more than the given days ago.
// An attribute that cannot be parsed, is out of range or lies in the future is removed from root;
// saving that change is left to the caller.
bool ZpIsPresetExchangeDue(ZpXmlItem& root, int32_t days, const ZpDateTime& now)
{
    if (!root.HasAttribute("LastOnlineExchange"))
        return true;
    ZpDateTime last;
    try
    {
        last.Parse(root.GetAttribute("LastOnlineExchange", ZpString()));
    }
    catch (const ZpException&)
    {
        root.RemoveAttribute("LastOnlineExchange");
        return true;
    }
    const int64_t seconds = now.ToSeconds() - last.ToSeconds();
    if (last.mMonth < 1 || last.mMonth > 12 || last.mDay < 1 || last.mDay > 31 || seconds < 0)
    {
        root.RemoveAttribute("LastOnlineExchange");
        return true;
    }
    // Strictly more: with 7 days the limit is 604800 seconds, and exactly that age is not yet due.
    // The 64-bit product cannot overflow.
    return seconds > int64_t(days) * 86400;
}

// Makes a server's answer fit for a message: control characters become blanks, the ends are
// trimmed, and a long text is cut to maxLength characters plus "...".
ZpString ZpPlainServerText(const std::string& body, int32_t maxLength)
{
    // A UTF-8 character takes at most four bytes, so this cut bounds the conversion of a large
    // body while leaving enough for maxLength characters.
    ZpString text = ZpString::FromUTF8(body.substr(0, size_t(maxLength) * 4));
    text.ControlToBlank();
    text.Trim();
    if (text.GetLength() > maxLength)
    {
        text = text.Mid(0, maxLength);
        text.AppendText("...");
    }
    return text;
}

// A switched-off exchange, a damaged file and a cancel come back as the kind of the result, while
// server and save failures throw. The consent argument allows this one call although the setting
// is off.
ZpPresetExchangeResult ZpExchangePresetsOnline(const ZpString& path, const ZpString& rootName,
                                               const ZpString& storeName, const ZpString& address,
                                               const ZpPresetExchangeSettings& settings, bool consent,
                                               ZpPresetExchangeProgress* progress)
{
    using Kind = ZpPresetExchangeResult::Kind;
    ZpPresetExchangeResult result;
    if (!settings.mEnabled && !consent)
    {
        result.mKind = Kind::kNotEnabled;
        return result;
    }
    ZpPresetDocument document(path, rootName);
    // Read before any network traffic: a damaged file ends the exchange at once, and the root's
    // index is needed to screen the download.
    if (document.Load() == ZpPresetDocument::State::kDamaged)
    {
        result.mKind = Kind::kDamagedFile;
        return result;
    }
    const ZpString attempt = Now();
    // Whatever the server does, the attempt is remembered, in a fresh reading of the file.
    auto saveAttempt = [&]() {
        // Uses a document of its own, so the main copy is neither saved nor changed when the
        // exchange is about to fail.
        ZpPresetDocument latest(path, rootName);
        if (latest.Load() == ZpPresetDocument::State::kDamaged)
            return;
        latest.GetRoot()->SetAttribute("LastOnlineExchange", attempt);
        latest.Save();
    };
    try
    {
        Transfer transfer{settings.mCancel, settings.mTimeoutMs, settings.mDeadlineMs, settings.mMaxReplyBytes,
                          progress, ZpTranslate("Searching for internet connection for online preset exchange"), 0};
        if (progress != nullptr && !progress->Report(transfer.mLine, 0))
            throw Cancelled();

        // Download.
        ZpAttributeList fields;
        fields.Add(new ZpAttribute{"id", storeName});
        fields.Add(new ZpAttribute{"cmd", "receive"});
        std::unique_ptr<ZpXmlItem> received;
        try
        {
            transfer.mLine = ZpTranslate("Performing online preset exchange");
            transfer.mStage = 1;
            // A failed transfer and an undecodable reply both end as null and are handled together
            // below; a cancel passes through and records no attempt.
            received = ZpDecodeExchangeReply(Post(address, fields, transfer), settings.mLimits);
        }
        catch (const ZpException&)
        {
            received = nullptr;
        }
        if (received == nullptr || (received->GetSubItemCount() == 0 && received->GetAttributeCount() == 0))
        {
            saveAttempt();
            ThrowServerError();
        }
        if (progress != nullptr && !progress->Report(transfer.mLine, 2))
            throw Cancelled();

        // Screen: received presets are bounded in number and must all be named.
        ZpCheckPresetTree(*received, settings.mLimits);
        const int32_t last = ReadExchangeIndex(*document.GetRoot(), 0);
        int32_t top = 0;
        int32_t presets = 0;
        std::vector<ZpXmlItem*> seen;
        for (ZpXmlItem* item : AllBelow(*received))
        {
            if (!ZpIsPresetElement(*item))
                continue;
            // One nameless preset, or one more than the maximum, rejects the whole download before
            // anything is merged.
            if (!item->HasAttribute("name") || ++presets > settings.mMaxReceivedPresets)
            {
                saveAttempt();
                ThrowServerError();
            }
            // A preset without a valid index reads as -1 and, as last is at least 0, always counts
            // as seen. Example: with 8 stored on the root and 3, 7 and 9 received, top becomes 9,
            // 3 and 7 are dropped, and 9 is merged with index 10. The root then stores 10, the
            // threshold for the next exchange.
            const int32_t index = ReadExchangeIndex(*item, -1);
            top = std::max(top, index);
            if (index < last)
                seen.push_back(item);
        }
        for (ZpXmlItem* item : seen)
            item->Remove();

        // Merge into the file as it is now.
        if (document.Load() == ZpPresetDocument::State::kDamaged)
        {
            result.mKind = Kind::kDamagedFile;
            return result;
        }
        ZpXmlItem* root = document.GetRoot();
        root->SetAttribute("LastOnlineExchange", attempt);
        result.mAdded = ZpMergeExchangedPresets(*root, *received, top + 1);

        // Upload what was never offered and carries no default name.
        ZpXmlItem offer;
        // A separate copy, so that presets can be removed from the offer without touching the
        // document. Presets just merged already carry an index and are therefore not sent back.
        offer.CopyFrom(*root);
        int32_t offered = 0;
        for (ZpXmlItem* item : AllBelow(offer))
            if (ZpIsPresetElement(*item))
            {
                if (item->HasAttribute("ExchangeIndex") || BeginsWithPreset(item->GetAttribute("name", ZpString())))
                    item->Remove();
                else
                    ++offered;
            }
        for (ZpXmlItem* item : AllBelow(offer))
            if (ZpIsFolderElement(*item) && item->GetSubItemCount() == 0 && item->GetAttributeCount() == 0)
                item->Remove();
        if (progress != nullptr && !progress->Report(transfer.mLine, 3))
            throw Cancelled();
        if (offered > 0)
        {
            // Marks every preset still without an index, default names included, so that none of
            // them is offered next time. The offer was copied earlier and goes out without these
            // marks.
            ZpMarkExchangeIndex(*root, false, "0");
            ZpMemoryStream packed;
            offer.SaveCompressed(packed, "utf-8");
            ZpAttributeList upload;
            upload.Add(new ZpAttribute{"id", storeName});
            upload.Add(new ZpAttribute{"cmd", "send"});
            upload.Add(new ZpAttribute{"data", packed.ToHexString(true)});
            transfer.mStage = 4;
            std::string reply;
            try
            {
                // The merge and the marks exist only in memory so far. If the upload fails or is
                // refused, the file is not saved, and the presets still count as not offered.
                reply = Post(address, upload, transfer);
            }
            catch (const ZpException&)
            {
                ThrowServerError();
            }
            // Only the first line counts. Without a line break find returns npos and substr takes
            // the whole reply; Trim also removes a carriage return before the break.
            const size_t lineEnd = reply.find('\n');
            ZpString line = ZpString::FromUTF8(reply.substr(0, lineEnd));
            line.Trim();
            if (line.CompareNoCase("OK") != 0)
                ThrowServerError();
        }
        root->SetAttribute("ExchangeIndex", ZpString::FromInteger(int64_t(top) + 1));
        document.Save();
        if (progress != nullptr)
            progress->Report(transfer.mLine, 5);
    }
    catch (const Cancelled&)
    {
        result.mKind = Kind::kCancelled;
        // A cancel is possible only before the save, so presets merged in memory never reached the
        // file and must not be reported.
        result.mAdded = 0;
    }
    return result;
}

// The product is formed unsigned because signed overflow would be undefined; it wraps at 2^32 and
// is then read as signed. For 2000000 and 2024, 4048000000 becomes -246967296.
ZpString ZpMakeSubmissionCheckText(int32_t multiplier, int32_t year)
{
    const uint32_t product = uint32_t(int64_t(year)) * uint32_t(multiplier);
    return ZpString::FromInteger(int64_t(int32_t(product)));
}

// Raises only the letters a to z, independent of any locale; other characters stay as they are.
// "Zap" becomes "ZAP (PROG)".
ZpString ZpNoteSubject(const ZpString& productName)
{
    ZpString subject = productName;
    subject.AppendText(" (prog)");
    ZpString raised;
    for (int32_t i = 0; i < subject.GetLength(); ++i)
    {
        const char16_t c = subject[i];
        raised.AppendChar(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
    }
    return raised;
}

void ZpSubmitNote(const ZpString& address, const ZpString& subject, const ZpString& checkText,
                  const ZpString& text, const ZpString& email, const ZpNoteSettings& settings)
{
    // The empty attachment name keeps both attachment fields out of the form.
    ZpSubmitNoteWithAttachment(address, subject, checkText, text, email, ZpString(), ZpString(), false, settings);
}

// Returns normally only when the server accepted the note; everything else throws ZpException. An
// empty text is refused before any connection is made.
void ZpSubmitNoteWithAttachment(const ZpString& address, const ZpString& subject, const ZpString& checkText,
                                const ZpString& text, const ZpString& email, const ZpString& attachmentName,
                                const ZpString& attachment, bool hexadecimal, const ZpNoteSettings& settings)
{
    if (text.IsEmpty())
        throw ZpException(ZpTranslate("You did not specify any note."), kZpErrorGeneral);
    // The address is personal: it goes only with the user's consent.
    const ZpString sender = settings.mPersonalConfirmed ? email : ZpString();
    ZpMD5Stream md5;
    // The digest covers check text, subject and sender in this order, as UTF-8. It uses the
    // filtered sender, so it matches the "email" field sent, also when that is empty.
    ZpString checked = checkText;
    checked.Append(subject);
    checked.Append(sender);
    const std::string bytes = checked.ToUTF8String();
    md5.Write(bytes.data(), int32_t(bytes.size()));
    md5.Finish();
    ZpAttributeList fields;
    fields.Add(new ZpAttribute{"email", sender});
    fields.Add(new ZpAttribute{"text", text});
    fields.Add(new ZpAttribute{"subject", subject});
    fields.Add(new ZpAttribute{"hash", md5.GetDigestHex()});
    if (!attachmentName.IsEmpty())
    {
        // These spellings are the field names sent to the server; changing them changes the
        // request.
        fields.Add(new ZpAttribute{"attachementname", attachmentName});
        fields.Add(new ZpAttribute{hexadecimal ? "attachementhex" : "attachement", attachment});
    }
    const Transfer transfer{settings.mCancel,        settings.mTimeoutMs, settings.mDeadlineMs,
                            settings.mMaxReplyBytes, nullptr,         ZpString(),
                            0};
    std::string reply;
    try
    {
        reply = Post(address, fields, transfer);
    }
    catch (const Cancelled&)
    {
        // Cancelled is local to this source, so callers could not catch it by type; it leaves as a
        // ZpException.
        throw ZpException(ZpTranslate("The network request has been cancelled."), kZpErrorGeneral);
    }
    // Success is a 2xx status (Post) and an empty answer; any text is the server's error message.
    const ZpString message = ZpPlainServerText(reply);
    if (!message.IsEmpty())
        throw ZpException(message, kZpErrorGeneral);
}

// Writes only the details that are filled in: an empty one leaves the element's existing attribute
// or text as it was. The notes become the element's text, the rest attributes.
void ZpStoreNoteAuthor(const ZpNoteAuthor& author, ZpXmlItem& element)
{
    if (!author.mName.IsEmpty())
        element.SetAttribute("Name", author.mName);
    if (!author.mEmail.IsEmpty())
        element.SetAttribute("Email", author.mEmail);
    if (!author.mWeb.IsEmpty())
        element.SetAttribute("WWW", author.mWeb);
    if (!author.mNotes.IsEmpty())
        element.SetValue(author.mNotes);
}

// Sends the document as a hexadecimal attachment to a note. The fixed first line means the text is
// never empty, so a preset can be sent without notes.
void ZpSubmitPreset(ZpXmlItem& document, const ZpString& address, const ZpString& subject,
                    const ZpString& checkText, const ZpString& attachmentName, const ZpNoteAuthor& author,
                    const ZpNoteSettings& settings)
{
    ZpString message = "TESTING PRESET\n";
    auto line = [&](const char* label, const ZpString& value) {
        if (value.IsEmpty())
            return;
        message.AppendText(label);
        message.Append(value);
        message.AppendText("\n");
    };
    // The author's details are personal as well; the notes are the user's message.
    if (settings.mPersonalConfirmed)
    {
        line("Name: ", author.mName);
        line("E-mail: ", author.mEmail);
        line("WWW: ", author.mWeb);
    }
    line("Notes: ", author.mNotes);
    ZpMemoryStream stream;
    document.SaveToStream(stream, false, "utf-8");
    // The e-mail address is passed on as it is, because the called function withholds it without
    // consent.
    ZpSubmitNoteWithAttachment(address, subject, checkText, message, author.mEmail, attachmentName,
                               stream.ToHexString(true), true, settings);
}
