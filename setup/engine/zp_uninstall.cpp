/*
 * Removes an installation from its log and prepares and sends the user's farewell note.
 * ZpUninstallTrusted obtains the known folders and main folder and passes them to ZpUninstall,
 * which checks the log's paths against them before any file is touched, then removes files,
 * shortcuts, the uninstall entry and finally the log file. The outcome comes back in a
 * ZpUninstallResult that the completion text is made from. The note functions stand apart: message
 * and subject are built as text, and sending posts them to the site settings shared through
 * ZpGetUninstallNoteSite.
 */
#include "setup/engine/zp_uninstall.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_string_list.h"
#include "core/zp_translation.h"
#include "io/zp_http_stream.h"
#include "io/zp_md5_stream.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_shortcuts.h"
#include "setup/engine/zp_update_protocol.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <vector>

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

// Normalised, lower-case, "/" only, without a trailing "/": empty for a path that is not absolute,
// holds a "." or ".." step, or is a drive, share or system root.
ZpString FoldedFolder(const ZpString& path)
{
    // A relative path has no fixed place to compare, so it counts as no folder at all.
    if (!ZpIsAbsolutePath(path))
        return ZpString();
    ZpString slashed = path;
    slashed.ReplaceChar(u'\\', ZpString("/"));
    int32_t start = 0;
    int32_t named = 0;
    // Runs over the path as written, before normalising, so refusing "." and ".." does not depend
    // on how ZpNormalizePath treats them. The <= lets the last step be seen when no separator
    // follows it.
    while (start <= slashed.GetLength())
    {
        int32_t end = slashed.Find(u'/', start);
        if (end < 0)
            end = slashed.GetLength();
        const ZpString step = slashed.Mid(start, end - start);
        if (step == ZpString(".") || step == ZpString(".."))
            return ZpString();
        // Counts real folder names: "C:\" has none, because a step with a colon is left out, and
        // "C:\Apps\Demo" has two. Empty steps from doubled or trailing separators do not count
        // either.
        if (step.GetLength() > 0 && step.Find(u':') < 0)
            ++named;
        start = end + 1;
    }
    ZpString folded = ZpNormalizePath(path).ToLower();
    folded.ReplaceChar(u'\\', ZpString("/"));
    while (folded.GetLength() > 1 && folded.GetChar(folded.GetLength() - 1) == u'/')
        folded = folded.Mid(0, folded.GetLength() - 1);
    // A share's server and share name are its root.
    const bool share = folded.GetLength() > 1 && folded.GetChar(0) == u'/' && folded.GetChar(1) == u'/';
    // "\\server\share" has two names and is refused; "\\server\share\Demo" has three and passes.
    // Elsewhere one name is enough.
    if (named < (share ? 3 : 1))
        return ZpString();
    return folded;
}

// Both paths must come from FoldedFolder, as the comparison is exact. With base "c:/apps",
// "c:/apps/demo" is inside but "c:/apps2" is not, because a "/" must follow the base. An empty
// base contains nothing, so a folder that FoldedFolder refused can never match.
bool Within(const ZpString& folded, const ZpString& base, bool orEqual)
{
    if (base.IsEmpty() || folded.GetLength() < base.GetLength())
        return false;
    if (folded.GetLength() == base.GetLength())
        return orEqual && folded == base;
    return folded.Mid(0, base.GetLength()) == base && folded.GetChar(base.GetLength()) == u'/';
}

[[noreturn]] void Damaged(const ZpString& what)
{
    ZpThrowFormat(kZpErrorGeneral, "The installation log is damaged and cannot be used for uninstallation ({0}).",
                  what);
}

// Walks the "dir" and "file" elements and stops at the first name that ZpIsSafeRelativeName
// rejects. Folders are entered recursively; elements of other kinds are passed over together with
// their contents, and an empty or absent name is let through.
void CheckNames(const ZpXmlItem& element)
{
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& child = *element.GetSubItem(i);
        const bool isDirectory = Named(child, "dir");
        if (!isDirectory && !Named(child, "file"))
            continue;
        const ZpString name = child.GetAttribute(ZpString("name"), ZpString());
        if (!name.IsEmpty() && !ZpIsSafeRelativeName(name))
            Damaged(name);
        if (isDirectory)
            CheckNames(child);
    }
}

} // namespace

// The order matters: bit i of the checked mask in ZpUninstallNoteMessage selects entry i.
const char* const kZpUninstallReasons[kZpUninstallReasonCount] = {
    "I like it, I will install it again.",
    "It is too complicated for me.",
    "It is too slow.",
    "I just don't like it.",
    "It does not work... <i>(please specify what it does)</i>",
    "I use another software... <i>(please specify)</i>",
    "Something else... <i>(please specify)</i>",
};

ZpString ZpUninstallNoteMessage(uint32_t checked, const ZpString& comments)
{
    ZpString reasons;
    for (int32_t i = 0; i < kZpUninstallReasonCount; ++i)
        if ((checked >> i) & 1u)
        {
            reasons.Append(ZpString(kZpUninstallReasons[i]));
            reasons.AppendChar(u'\n');
        }
    // Cuts spaces, tabs, line breaks and other control characters from both ends; a comment of
    // nothing else becomes empty.
    int32_t start = 0;
    int32_t end = comments.GetLength();
    while (start < end && comments.GetChar(start) <= u' ')
        ++start;
    while (end > start && comments.GetChar(end - 1) <= u' ')
        --end;
    const ZpString trimmed = comments.Mid(start, end - start);
    // No reason and no comment give an empty message instead of two bare line breaks. With checked
    // = 5, bits 0 and 2, the first and third reasons come out, one to a line, before the comment.
    if (reasons.IsEmpty() && trimmed.IsEmpty())
        return ZpString();
    return reasons + ZpString("\n\n") + trimmed;
}

ZpString ZpUninstallCompletionText(const ZpUninstallResult& result)
{
    // The heading is bold only when a paragraph about kept or undeleted files follows it.
    const bool plain = result.failures < 1 && result.kept < 1;
    ZpString text = ZpTranslate(
        ZpString(plain ? "Uninstallation has been completed." : "<b>Uninstallation has been completed.</b>"));
    if (result.kept > 0)
        text = text + ZpFormat(ZpTranslate(ZpString("<p><p>{0} of the installed files have been changed since the "
                                                     "installation and have been kept: they are yours now.")),
                               result.kept);
    if (result.failures > 0)
        text = text + ZpTranslate(ZpString("<p><p>Some of the files could not be deleted. You may delete them "
                                           "manually, but they are completely harmless."));
    return text;
}

ZpString ZpUninstallNoteSubject(const ZpString& productName)
{
    return ZpConcat("UNINSTALLATION - ", productName);
}

ZpUninstallNoteSite& ZpGetUninstallNoteSite()
{
    // Made at the first call and shared by all callers, so a change made through the reference
    // holds for later notes.
    static ZpUninstallNoteSite site;
    return site;
}

void ZpSendUninstallNote(const ZpUninstallNoteSite& site, const ZpString& productName, const ZpString& message)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    // The two systems' functions take their arguments in opposite order. UTC keeps the year
    // independent of the local time zone.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    const ZpString subject = ZpUninstallNoteSubject(productName);
    // The check text is the year (the note page's multiplier is 1).
    const std::string checked = std::to_string(utc.tm_year + 1900) + subject.ToUTF8String();
    // The year is joined directly to the subject: tm_year 100 and the product "Demo" give
    // "2000UNINSTALLATION - Demo". Finish comes before the digest is read.
    ZpMD5Stream md5;
    md5.Write(checked.data(), int32_t(checked.size()));
    md5.Finish();
    ZpAttributeList fields;
    fields.Add(new ZpAttribute{"email", ZpString()});
    fields.Add(new ZpAttribute{"text", message});
    fields.Add(new ZpAttribute{"subject", subject});
    fields.Add(new ZpAttribute{"hash", md5.GetDigestHex()});
    ZpHTTPStream http;
    http.SetTimeout(ZpGetUpdateTimeout());
    // The deadline is worked out for the same 65536 bytes that limit the answer below, so the two
    // numbers belong together.
    http.SetRequestTimeout(ZpUpdateRequestDeadline(65536));
    http.SetMaxBodySize(65536);
    http.PreparePost(site.host, ZpString("/submitnoteprog.php"), &fields, site.port);
    if (!http.SendRequest(0))
        ZpThrowFormat(kZpErrorGeneral, "The note could not be sent (HTTP status {0}).", http.GetStatus());
}

// Throws at the first enabled "files" or "copy" element whose current path lies outside the given
// folders, or at a rejected name. It changes nothing, so it can run before any deletion.
void ZpCheckUninstallLog(const ZpXmlItem& log, const ZpStringList& trustedFolders)
{
    // Only the installation's own folders count, never ones the log names itself.
    std::vector<ZpString> trusted;
    for (int32_t i = 0; i < trustedFolders.GetCount(); ++i)
        trusted.push_back(FoldedFolder(trustedFolders[i]));

    auto check = [&](const ZpXmlItem& element) {
        // Elements that are not enabled, or lack the attribute, are not checked for their path.
        if (ZpSetupInteger(element, "enabled", 0) == 0)
            return;
        const ZpString path = element.GetAttribute(ZpString("currentpath"), ZpString());
        const ZpString folded = FoldedFolder(path);
        bool inside = false;
        // An absent, relative or root path was folded to empty and matches no folder; with an
        // empty folder list, every enabled element fails.
        for (const ZpString& base : trusted)
            inside = inside || Within(folded, base, true);
        if (!inside)
            Damaged(path);
    };
    for (int32_t i = 0; i < log.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& files = *log.GetSubItem(i);
        if (!Named(files, "files"))
            continue;
        check(files);
        for (int32_t k = 0; k < files.GetSubItemCount(); ++k)
            if (Named(*files.GetSubItem(k), "copy"))
                check(*files.GetSubItem(k));
        // Names are checked even when the element itself is not enabled.
        CheckNames(files);
    }
}

ZpUninstallResult ZpUninstall(ZpXmlItem& log, const ZpString& mainFolder, const ZpPathMacros& macros,
                              const ZpUninstallFolders& folders, ZpFileOperationsProgress* progress)
{
    ZpUninstallResult result;
    // Declared outside the try so that its failure count can still be read after an exception.
    ZpFileOperations operations;
    try
    {
        // The value is not used; the call stands here for its demand that the attribute be
        // present, before anything is removed.
        log.GetRequiredAttribute(ZpString("adminrights"));
        // Has to come before Process, which works from the paths in the log.
        ZpCheckUninstallLog(log, folders.known);
        operations.Process(log, nullptr, progress, true);
        result.failures = operations.GetFailureCount();
        result.kept = operations.GetKeptCount();

        ZpShortcuts shortcuts(macros, mainFolder, folders.desktop);
        try
        {
            shortcuts.RemoveLinks(folders.programsMenu, log);
        }
        catch (const ZpException&)
        {
            // The links may lie below the start menu instead of the programs menu. If both
            // attempts throw, that counts as one failure and the uninstallation goes on.
            try
            {
                shortcuts.RemoveLinks(folders.startMenu, log);
            }
            catch (const ZpException&)
            {
                ++result.failures;
            }
        }
        ZpRemoveUninstallEntry(log);
        // The log goes last, so an exception in an earlier step leaves it on disk.
        ZpDeleteFile(ZpInstallationLogPath(mainFolder));
        result.completed = true;
    }
    catch (const ZpException& error)
    {
        result.error = error.GetMessage();
    }
    catch (const std::exception& error)
    {
        result.error = ZpString::FromUTF8(error.what());
    }
    catch (...)
    {
        result.error = ZpTranslate(ZpString("Unknown error."));
    }
    // An exception inside Process skips the assignment of failures above, so the count is read
    // again. The maximum keeps a shortcut failure already added: 2 from the operations and 1 from
    // the links stay 3.
    if (!result.completed)
        result.failures = std::max(result.failures, operations.GetFailureCount());
    return result;
}

ZpUninstallResult ZpUninstallTrusted(ZpXmlItem& log, const ZpString& folder, const ZpPathMacros& macros,
                                     ZpUninstallFolders folders, ZpFileOperationsProgress* progress)
{
    ZpString mainFolder;
    try
    {
        ZpTrustedInstallation trusted = ZpLoadTrustedInstallation(
            folder, log, "The installation log is damaged and cannot be used for uninstallation ({0}).");
        // Replaces whatever the caller put into known. folders is a copy, so the caller's own
        // value is unchanged, and the main folder also comes from the loaded installation rather
        // than from folder.
        folders.known = trusted.folders;
        mainFolder = trusted.mainFolder;
    }
    catch (const ZpException& error)
    {
        // ZpUninstall has not run yet, so completed keeps its initial value and only the error
        // text is set.
        ZpUninstallResult result;
        result.error = error.GetMessage();
        return result;
    }
    return ZpUninstall(log, mainFolder, macros, folders, progress);
}
