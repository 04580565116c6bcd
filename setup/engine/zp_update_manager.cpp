/*
 * Installs update and add-on packages and records them in the installation log. ZpApplyUpdates
 * walks the chosen entries, downloads one package at a time into memory and hands it to
 * ZpApplyUpdatePackage. That method builds a temporary copy of the log holding the package's
 * trees, lets the file engine process it, then merges the result into a second copy that is saved
 * and replaces the caller's log. PairLists decides which log list belongs to which package list,
 * and MergeTree carries the entries over by their "op". The caller's log stays unchanged until the
 * files are in place and the merged log has been saved.
 */
#include "setup/engine/zp_update_manager.h"

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_large_resource_library.h"

#include <exception>

namespace
{

// The pointers lead into the document itself, in document order. Changes made through them change
// the document, and the indexes match those of PairLists for the same package.
std::vector<ZpXmlItem*> FileLists(const ZpXmlItem& document)
{
    std::vector<ZpXmlItem*> lists;
    for (int32_t i = 0; i < document.GetSubItemCount(); ++i)
        if (document.GetSubItem(i)->GetName().CompareNoCase(ZpString("files")) == 0)
            lists.push_back(document.GetSubItem(i));
    return lists;
}

[[noreturn]] void Refuse(const char* message)
{
    throw ZpException(ZpString(), ZpTranslate(ZpString(message)), 0);
}

int64_t TimeOf(const ZpString& text)
{
    ZpDateTime time;
    time.Parse(text);
    return time.ToMicroseconds();
}

} // namespace

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

// An entry without "op" matches none of the operations: MergeTree then leaves the log's record of
// a file alone, but still walks into a directory.
bool OpIs(const ZpXmlItem& item, const char* op)
{
    return item.GetAttribute(ZpString("op"), ZpString()).CompareNoCase(ZpString(op)) == 0;
}

// The log's list for each list of the package, in the package's order: by "name" when the
// package's list has one, else by position (the package then carries one list for each of the
// log's).
std::vector<ZpXmlItem*> PairLists(const ZpXmlItem& log, const ZpXmlItem& package)
{
    const std::vector<ZpXmlItem*> own = FileLists(log);
    const std::vector<ZpXmlItem*> theirs = FileLists(package);
    std::vector<ZpXmlItem*> paired;
    // One named list switches the whole package to pairing by name. A nameless list beside it then
    // finds no match and is refused rather than paired by position.
    bool named = false;
    for (ZpXmlItem* list : theirs)
        named = named || !list->GetAttribute(ZpString("name"), ZpString()).IsEmpty();
    if (!named)
    {
        // Position means something only with equal counts: a log with two lists and a package with
        // one nameless list is refused, even if that list would fit the first.
        if (own.size() != theirs.size())
            Refuse("The update package does not fit this installation. Nothing has been installed.");
        return own;
    }
    for (ZpXmlItem* list : theirs)
    {
        const ZpString name = list->GetAttribute(ZpString("name"), ZpString());
        ZpXmlItem* match = nullptr;
        for (ZpXmlItem* candidate : own)
            if (!name.IsEmpty() && candidate->GetAttribute(ZpString("name"), ZpString()).CompareNoCase(name) == 0)
            {
                match = candidate;
                break;
            }
        if (match == nullptr)
            Refuse("The update package does not fit this installation. Nothing has been installed.");
        paired.push_back(match);
    }
    return paired;
}

// Element name and "name" must both match, ignoring case, so a file and a directory of the same
// name are separate entries. The first match wins; null means the log has no such entry.
ZpXmlItem* FindEntry(const ZpXmlItem& parent, const ZpXmlItem& entry)
{
    const ZpString name = entry.GetAttribute(ZpString("name"), ZpString());
    for (int32_t i = 0; i < parent.GetSubItemCount(); ++i)
    {
        ZpXmlItem* child = parent.GetSubItem(i);
        if (child->GetName().CompareNoCase(entry.GetName()) == 0 &&
            child->GetAttribute(ZpString("name"), ZpString()).CompareNoCase(name) == 0)
            return child;
    }
    return nullptr;
}

// Merges the entries of an applied package tree into the log's tree by path: a written entry
// replaces the log's of the same path (or is added), a deleted one leaves the log, a left one
// keeps the log's record, and whatever the package does not name stays as it was.
void MergeTree(ZpXmlItem& target, const ZpXmlItem& source)
{
    for (int32_t i = 0; i < source.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& entry = *source.GetSubItem(i);
        const bool directory = Named(entry, "dir");
        // Other children of a list, such as "copy", belong to the list's settings and are not
        // merged.
        if (!directory && !Named(entry, "file"))
            continue;
        ZpXmlItem* existing = FindEntry(target, entry);
        // Tested before files and directories part ways, so a deleted directory leaves the log
        // with its whole subtree. An entry the log does not have is no error.
        if (OpIs(entry, "delete"))
        {
            if (existing != nullptr)
                existing->Remove();
            continue;
        }
        if (!directory)
        {
            // A file with another operation, such as "leave", was not written by the package, so
            // the log's record must survive as it is.
            if (OpIs(entry, "create") || OpIs(entry, "update"))
            {
                if (existing == nullptr)
                    existing = target.AddSubItem(entry.GetName());
                existing->CopyFrom(entry);
            }
            continue;
        }
        if (existing == nullptr)
        {
            // A directory that is left and unknown to the log is skipped together with its
            // children, so the log does not claim a folder it had no record of.
            if (OpIs(entry, "leave"))
                continue;
            existing = target.AddSubItem(entry.GetName());
            // Attributes are copied without the children. CopyFrom would bring in the subtree
            // unchecked, including entries marked "delete" or "leave"; the recursion below judges
            // them one by one. A directory already in the log keeps its own attributes.
            for (int32_t k = 0; k < entry.GetAttributeCount(); ++k)
                existing->SetAttribute(entry.GetAttributeAt(k).mName, entry.GetAttributeAt(k).mValue);
        }
        MergeTree(*existing, entry);
    }
}

} // namespace

void ZpMergePackageFiles(ZpXmlItem& log, const ZpXmlItem& package)
{
    // Pairing is finished before the first merge, so a package that does not fit throws while the
    // log is still untouched.
    const std::vector<ZpXmlItem*> own = PairLists(log, package);
    const std::vector<ZpXmlItem*> theirs = FileLists(package);
    for (size_t i = 0; i < theirs.size(); ++i)
        MergeTree(*own[i], *theirs[i]);
}

bool ZpApplyUpdatePackage(ZpXmlItem& log, const ZpString& mainFolder, const ZpXmlItem& entry, ZpStream& package,
                          ZpFileOperations& engine, ZpFileOperationsProgress* progress)
{
    const bool addOn = ZpIsAddOnPackage(entry);
    const ZpString time = entry.GetRequiredAttribute(ZpString("time"));
    if (!addOn)
    {
        const ZpString installed = log.GetAttribute(ZpString("time"), ZpString());
        // Stands in when the log has no "time" or one that cannot be parsed, so such an
        // installation can still be updated. The package's own time is parsed outside the try
        // block, and a malformed one does throw.
        int64_t installedTime = TimeOf(ZpString("1980-01-01 00:00:00"));
        try
        {
            if (!installed.IsEmpty())
                installedTime = TimeOf(installed);
        }
        catch (const ZpException&)
        {
        }
        // An equal time is refused too, the same strict comparison ZpSelectUpdateEntries uses.
        // Add-ons skip this test, since they do not follow the log's time.
        if (TimeOf(time) <= installedTime)
            Refuse("This update is already installed.");
    }
    ZpLargeResourceLibrary library;
    try
    {
        package.Seek(0, 0);
        library.Open(package);
    }
    catch (const ZpException&)
    {
        Refuse("The update has not been downloaded correctly. Please try again.");
    }
    // The work: the log's lists (their folders and copies) holding only the package's trees.
    ZpXmlItem work;
    work.CopyFrom(log);
    // These pointers lead into work, so filling them below leaves log alone. The pairing also
    // refuses an unsuitable package before a file is touched.
    const std::vector<ZpXmlItem*> paired = PairLists(work, library.GetDirectory());
    const std::vector<ZpXmlItem*> theirs = FileLists(library.GetDirectory());
    for (ZpXmlItem* list : FileLists(work))
    {
        // Removing just the trees keeps the list's attributes and "copy" elements, which tell the
        // engine where the files go. Without this step the engine would be given the
        // installation's old entries as well.
        list->RemoveSubItems(ZpString("file"));
        list->RemoveSubItems(ZpString("dir"));
    }
    for (size_t i = 0; i < theirs.size(); ++i)
        for (int32_t k = 0; k < theirs[i]->GetSubItemCount(); ++k)
        {
            const ZpXmlItem& child = *theirs[i]->GetSubItem(k);
            if (Named(child, "file") || Named(child, "dir"))
                paired[i]->AddSubItem(child.GetName())->CopyFrom(child);
        }
    // A list the package leaves empty is not touched, nor are its copies.
    for (ZpXmlItem* list : FileLists(work))
        if (list->FindSubItem(ZpString("file")) == nullptr && list->FindSubItem(ZpString("dir")) == nullptr)
        {
            // The list is disabled rather than removed because PairLists runs on work again below,
            // and pairing by position needs the same number of lists as the package.
            list->SetAttribute(ZpString("enabled"), ZpString("0"));
            list->RemoveSubItems(ZpString("copy"));
        }
    // Whole or not at all: a failure here leaves the files and the log as they were.
    engine.Process(work, &library, progress, false);

    // The files are in place: the merged log is committed.
    ZpXmlItem merged;
    // Starts again from log, not from work, so the disabled lists and the dropped "copy" elements
    // do not reach the saved log.
    merged.CopyFrom(log);
    // Both calls pair against the same package directory, so index i names the same list in
    // targets and applied. The merge takes the entries from work as they stand after Process.
    const std::vector<ZpXmlItem*> targets = PairLists(merged, library.GetDirectory());
    const std::vector<ZpXmlItem*> applied = PairLists(work, library.GetDirectory());
    for (size_t i = 0; i < targets.size(); ++i)
        MergeTree(*targets[i], *applied[i]);
    if (addOn)
    {
        ZpXmlItem* record = merged.AddSubItem(ZpString("package"));
        record->CopyFrom(entry);
        // Set after the copy, so the record has this name whatever CopyFrom brings over;
        // ZpSelectUpdateEntries looks for "package" children to recognise installed add-ons.
        record->SetName(ZpString("package"));
    }
    else
        merged.SetAttribute(ZpString("time"), time);
    // Saving comes before the assignment to log: if it throws, the caller's log still holds the
    // earlier state.
    merged.SaveToFile(ZpInstallationLogPath(mainFolder), false, ZpString("utf-8"));
    log.CopyFrom(merged);
    return entry.GetAttribute(ZpString("restart"), ZpString("0")).ToInteger(10) != 0;
}

// The empty bodies let ZpApplyUpdates use a plain observer when it is given none, and let a
// derived class override just the calls it needs.
void ZpUpdateRunObserver::EntryStarted(const ZpXmlItem&)
{
}

void ZpUpdateRunObserver::Downloading(int64_t, int64_t)
{
}

void ZpUpdateRunObserver::EntryApplied(const ZpXmlItem&, bool)
{
}

ZpUpdateRunResult ZpApplyUpdates(ZpXmlItem& log, const ZpString& mainFolder, const ZpUpdateServer& server,
                                 const std::vector<ZpXmlItem*>& entries, const std::function<bool()>& stop,
                                 ZpFileOperations& engine, ZpFileOperationsProgress* progress,
                                 ZpUpdateRunObserver* observer)
{
    ZpUpdateRunObserver quiet;
    if (observer == nullptr)
        observer = &quiet;
    ZpUpdateRunResult result;
    result.total = int32_t(entries.size());
    try
    {
        for (ZpXmlItem* entry : entries)
        {
            // An empty stop function means the run cannot be stopped this way. The question comes
            // between packages, so one being applied is finished first.
            if (stop && stop())
            {
                result.stopped = true;
                break;
            }
            observer->EntryStarted(*entry);
            ZpMemoryStream package;
            ZpDownloadUpdatePackage(server, *entry, package,
                                    [observer](int64_t received, int64_t length) { observer->Downloading(received, length); });
            result.restart = ZpApplyUpdatePackage(log, mainFolder, *entry, package, engine, progress);
            // Counted after the package is applied and its log saved. If the second of three
            // entries fails, the result holds applied 1, total 3 and the error, with stopped still
            // false.
            ++result.applied;
            observer->EntryApplied(*entry, result.restart);
            if (result.restart)
                break;
        }
    }
    catch (const ZpException& error)
    {
        // Failures are returned, not thrown, so the caller still learns how many packages went in
        // before.
        result.error = error.GetMessage();
    }
    catch (const std::exception& error)
    {
        result.error = ZpString::FromUTF8(error.what());
    }
    return result;
}

ZpString ZpUpdateRunMessage(const ZpUpdateRunResult& result)
{
    // An error takes precedence over the counts. A run stopped after two of five entries reports
    // "2 of 5"; a run ended by a restart gets the last text.
    if (!result.error.IsEmpty())
        return result.error;
    if (result.stopped)
        return ZpFormat(ZpTranslate(ZpString("The update has been terminated: {0} of {1} entries have been installed.")),
                        result.applied, result.total);
    return ZpTranslate(ZpString("Updates has been successfuly installed."));
}
